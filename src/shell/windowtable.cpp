/*
 * A fixed table lists the main window's child windows in menu order, with their menu and item
 * object names, caption and hint, and FindWindowEntry looks entries up by kind. WindowRegistry
 * maps each kind to a factory and a single-window flag. RegisterWindows adds only the language
 * window.
 */
#include "windowtable.h"

#include "kieli.h"

namespace vadov::shell {

const QList<WindowEntry> &WindowEntries()
{
    // Built once on first call and kept for the program's life, which lets FindWindowEntry hand
    // out pointers into it.
    static const QList<WindowEntry> entries = {
        {ChildKind::Kuitti, "mnuRek", "mnuKuitti", QStringLiteral("&Kuitti"), QStringLiteral("|Kuitin tallennus.")},
        {ChildKind::Kortti, "mnuRek", "mnuCrdDef", QStringLiteral("K&ortti"), QStringLiteral("|Kortin määrittely.")},
        {ChildKind::Alv, "mnuRek", "mnuAlv", QStringLiteral("&Alv-koodi"), QStringLiteral("|Alv-koodin päivitys."), true},
        {ChildKind::Tuote, "mnuRek", "mnuTuote", QStringLiteral("&Tuote"), QStringLiteral("|Tuoterekisterin päivitys.")},
        {ChildKind::Ryhma, "mnuRek", "mnuRyhma", QStringLiteral("Tuote&ryhmä"), QStringLiteral("|Tuoteryhmärekisterin päivitys.")},
        {ChildKind::UpdUsr, "mnuRek", "mnuUpdUsr", QStringLiteral("Kä&yttäjät"), QStringLiteral("|Käyttäjien määrittely.")},
        {ChildKind::RapKassa, "mnuRap", "mnuRapKassa", QStringLiteral("&Kassaraportti"), QStringLiteral("|Kassaraportin tulostus.")},
        {ChildKind::RapKasKuit, "mnuRap", "mnuRapKasKuit", QStringLiteral("K&assakuitti"),
         QStringLiteral("|Yksittäisen kassakuitin tulostus.")},
        {ChildKind::Perustiedot, "mnuYlla", "mnuPerustiedot", QStringLiteral("&Perustiedot"), QStringLiteral("|Perustiedot")},
        {ChildKind::Myyjat, "mnuYlla", "mnuMyyjat", QStringLiteral("&Myyjät"), QStringLiteral("Myyjien päivitys|Myyjien päivitys")},
        {ChildKind::RyhmaPainikkeet, "mnuYlla", "mnuRyhmaPainikkeet", QStringLiteral("&Ryhmien pikapainikkeet"),
         QStringLiteral("Kassakuitin tuoteryhmien pikapainikkeiden määritys|Kassakuitin tuoteryhmien pikapainikkeiden määritys")},
        {ChildKind::Valuutat, "mnuYlla", "mnuValuutat", QStringLiteral("&Valuutat"), QStringLiteral("Valuuttojen päivitys|Valuuttojen päivitys")},
        {ChildKind::Kieli, "mnuYlla", "MnuKielisyys", QStringLiteral("&Kielisyys"), QStringLiteral("Ohjelman kielisyys")},
        {ChildKind::About, "mnuOhje", "mnuAbout", QStringLiteral("&Tietoja ohjelmasta"), QString()},
    };
    return entries;
}

const WindowEntry *FindWindowEntry(ChildKind kind)
{
    for (const WindowEntry &entry : WindowEntries()) {
        // A linear scan that returns the first entry of the kind, or nullptr when the table lacks
        // it.
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

void WindowRegistry::add(ChildKind kind, ChildFactory factory, bool single)
{
    // Registering a kind again replaces its earlier factory and flag.
    m_windows[kind] = {std::move(factory), single};
}

const ChildFactory *WindowRegistry::factory(ChildKind kind) const
{
    const auto it = m_windows.find(kind);
    // A pointer into the map; nullptr for an unregistered kind, which then opens nothing.
    return it == m_windows.end() ? nullptr : &it->second.factory;
}

bool WindowRegistry::single(ChildKind kind) const
{
    const auto it = m_windows.find(kind);
    // An unregistered kind counts as not single.
    return it != m_windows.end() && it->second.single;
}

void RegisterWindows(WindowRegistry &registry)
{
    // Registered with the default single = false, so each request makes a new language window; the
    // factory hands the new widget to its caller.
    registry.add(ChildKind::Kieli, [](WorkstationContext &c) { return new TMdiCKieli(c); });
}

} // namespace vadov::shell
