#pragma once

#include "backgroundjob.h"
#include "banded.h"

namespace vadov::reports {

// A report's layout over a connection to its database, in the given language: made once for
// the pages a preview shows, and again for every long write, on the write's own connection.
using LayoutMaker = std::function<Layout(store::Database &db, const Translator &translate)>;

// A PDF, a print or an export of a report written away from the windows (see BackgroundJob):
// the layout is made again on the job's connection and handed to the write.
class ReportWriteJob : public BackgroundJob {
    Q_OBJECT

public:
    // Writes the layout, telling its progress; false when it was not written (or stopped).
    using Write = std::function<bool(const Layout &layout, const Progress &progress)>;

    ReportWriteJob(store::ConnectionSettings database, QString language, LayoutMaker make, Write write, QObject *parent = nullptr);
    ~ReportWriteJob() override;

Q_SIGNALS:
    // `error` is the database's text when the report could not be read.
    void finished(bool written, bool stopped, const QString &error);

protected:
    void work(store::Database &db, const Translator &translate) override;
    void failed(const QString &error) override;

private:
    LayoutMaker m_make;
    Write m_write;
};

} // namespace vadov::reports
