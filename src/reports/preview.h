#pragma once

#include "banded.h"
#include "reportwritejob.h"

#include "shell/childwindow.h"

#include <QPicture>

#include <memory>

class QLabel;
class QPrinter;
class QProgressDialog;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace vadov::reports {

class PageView;

// The preview of one report: a child window of its own, its pages made as they are looked
// at, with page turning, zoom, printing and saving as PDF (and, where the report is a listing,
// as text, CSV and rich text). The pages shown are read on the given connection; a print, a
// PDF or an export is written away from the windows (ReportWriteJob), on a connection of its
// own, while the preview shows how far it is in a dialog (object name "WriteProgress") whose
// "Keskeytä" stops it. Closing the preview stops a write under way and frees its layout.
class TReportPreview : public shell::ChildWindow {
    Q_OBJECT

public:
    TReportPreview(shell::WorkstationContext &context, store::Database &db, LayoutMaker make, bool exports, QWidget *parent = nullptr);
    ~TReportPreview() override;

    QPushButton *BtnEdellinen, *BtnSeuraava, *BtnTulosta, *BtnPdf;
    QPushButton *BtnTeksti = nullptr, *BtnCsv = nullptr, *BtnRtf = nullptr;
    QSpinBox *SpinZoom;
    QLabel *LabSivu;

    int pageShown() const { return m_page; }
    int pagesMade() const { return static_cast<int>(m_pages.size()); }
    void showPage(int page);

    enum class Export { Text, Csv, Rtf };
    // Each starts a write and returns at once: false when another write of this preview is
    // under way. written() tells how it ended. A stopped PDF or export leaves no file behind,
    // and a file that had its name stays as it was; a stopped print sends the spooler nothing.
    bool savePdf(const QString &path);
    bool saveExport(const QString &path, Export kind);
    // Asks the user for a printer first.
    bool print();
    // Prints on a printer already set up, which must live until written().
    bool printTo(QPrinter &printer);
    bool writing() const { return m_job != nullptr; }
    // Given to each write (tests hold a write at a step).
    BackgroundJob::ProgressHook writeHook;

    const Layout &layout() const { return m_layout; }

Q_SIGNALS:
    // A write has gone this far (0-100).
    void progressed(int percent);
    // A write ended: written whole, or not (failed, which the user was told, or stopped).
    void written(bool ok);

private:
    bool makePagesUpTo(int page);
    void saveAs(const QString &filter, const std::function<bool(const QString &)> &save);
    // Starts a write under `label`; `after` runs in this thread once it has ended.
    bool startWrite(const QString &label, ReportWriteJob::Write write, std::function<void(bool written, bool stopped)> after);
    // The print, PDF and export buttons, disabled while a write runs.
    void setWritesEnabled(bool enabled);
    // What a file's write does when it ended: says a failure (not a stop).
    std::function<void(bool written, bool stopped)> fileNotWrittenSaid(const QString &path);
    void writeEnded(bool written, bool stopped, const QString &error, std::function<void(bool, bool)> after);

    store::ConnectionSettings m_database;
    LayoutMaker m_make;
    Layout m_layout;
    std::unique_ptr<Renderer> m_renderer;
    QList<QPicture> m_pages;
    int m_page = 0;
    PageView *m_view;
    QScrollArea *m_scroll;
    std::unique_ptr<ReportWriteJob> m_job;
    QProgressDialog *m_progress = nullptr;
    std::unique_ptr<QPrinter> m_printer; // the printer print() asked for, while it prints
};

} // namespace vadov::reports
