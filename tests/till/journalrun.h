#pragma once

// The journal worker run from a test, and what the database holds afterwards.
#include "store/database.h"
#include "till/chainverify.h"

#include <QProcess>
#include <QtTest>

#include <map>

namespace vadov::test {

struct Run {
    QList<QByteArray> lines;
    bool killed = false;
    int exitCode = -1;
};

// A worker run to its end (or its own death), in the given environment.
inline Run run(const QStringList &args, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess worker;
    worker.setProcessEnvironment(environment);
    worker.start(QStringLiteral(VADOV_JOURNAL_WORKER), args);
    Run done;
    if (!worker.waitForStarted(60000) || !worker.waitForFinished(300000))
        return done;
    done.lines = worker.readAllStandardOutput().split('\n');
    done.lines.removeAll(QByteArray());
    done.killed = worker.exitStatus() == QProcess::CrashExit;
    done.exitCode = worker.exitCode();
    if (!done.killed && done.exitCode != 0)
        qWarning("%s", worker.readAllStandardError().constData());
    return done;
}

// The receipts of till 1 as the database holds them, checked against every slip the till
// printed: numbers 1..N once each, every receipt whole, every printed number stored with the
// receipt it was printed for. Returns N, or -1 after a failed check.
inline int checkStored(store::Database &db, const QList<QByteArray> &lines)
{
    auto receipts = db.exec(QStringLiteral("SELECT \"knro\", COUNT(*) FROM \"kaskuitt\" WHERE \"kassano\" = 1 GROUP BY \"knro\" ORDER BY \"knro\""));
    int expected = 0;
    while (receipts.next()) {
        if (receipts.value(0).toInt() != ++expected || receipts.value(1).toInt() != 3) {
            qWarning("receipt %d: %d rows", receipts.value(0).toInt(), receipts.value(1).toInt());
            return -1;
        }
    }
    std::map<QString, int> stored;
    auto tokens = db.exec(QStringLiteral("SELECT \"token\", \"knro\" FROM \"kastalle\" WHERE \"kassano\" = 1"));
    while (tokens.next())
        stored[tokens.value(0).toString()] = tokens.value(1).toInt();
    if (static_cast<int>(stored.size()) != expected) {
        qWarning("%d receipts, %d tokens", expected, static_cast<int>(stored.size()));
        return -1;
    }
    // The till's signed chain says what the database holds, entry for entry.
    const till::ChainVerifyReport verified = till::VerifyChains(db, {});
    if (verified.exitCode() != 0) {
        qWarning("%s", qPrintable(till::VerifySummary(verified).join(QLatin1Char('\n'))));
        return -1;
    }
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3 || (parts[0] != "printed" && parts[0] != "due"))
            continue;
        const auto found = stored.find(QString::fromLatin1(parts[1]));
        if (found == stored.end() || found->second != parts[2].toInt()) {
            qWarning("slip %s: stored as %d", line.constData(), found == stored.end() ? 0 : found->second);
            return -1;
        }
    }
    return expected;
}

} // namespace vadov::test
