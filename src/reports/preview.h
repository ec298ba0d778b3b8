#pragma once

#include "banded.h"

#include "shell/childwindow.h"

#include <QPicture>

#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace vadov::reports {

class PageView;

// The preview of one report: a child window of its own, its pages made as they are looked
// at, with page turning, zoom, printing and saving as PDF (and, where the report is a listing,
// as text, CSV and rich text). Closing it frees its layout.
class TReportPreview : public shell::ChildWindow {
    Q_OBJECT

public:
    TReportPreview(shell::WorkstationContext &context, Layout layout, bool exports, QWidget *parent = nullptr);
    ~TReportPreview() override;

    QPushButton *BtnEdellinen, *BtnSeuraava, *BtnTulosta, *BtnPdf;
    QPushButton *BtnTeksti = nullptr, *BtnCsv = nullptr, *BtnRtf = nullptr;
    QSpinBox *SpinZoom;
    QLabel *LabSivu;

    int pageShown() const { return m_page; }
    int pagesMade() const { return static_cast<int>(m_pages.size()); }
    void showPage(int page);

    // Each returns false when the file could not be written (the user was told) or the
    // writing was stopped. A PDF and a print show their progress in a dialog (object name
    // "WriteProgress") whose "Keskeytä" stops them: a stopped PDF leaves no file behind, and
    // a file that had its name stays as it was.
    bool savePdf(const QString &path);
    bool saveExport(const QString &path, const QByteArray &contents);
    bool print();
    // Prints on a printer already set up (print() asks the user for one first).
    bool printTo(QPrinter &printer);

Q_SIGNALS:
    // A PDF or a print has gone this far (0-100).
    void progressed(int percent);

public:

    const Layout &layout() const { return m_layout; }

private:
    bool makePagesUpTo(int page);
    void saveAs(const QString &filter, const std::function<bool(const QString &)> &save);

    Layout m_layout;
    std::unique_ptr<Renderer> m_renderer;
    QList<QPicture> m_pages;
    int m_page = 0;
    PageView *m_view;
    QScrollArea *m_scroll;
};

} // namespace vadov::reports
