#pragma once

#include <QString>

namespace vadov {

// One read or write of one key of an ini file, as a small component with properties.
class TProfile {
public:
    enum TAction { paRead, paWrite };

    QString Category;     // section
    QString KeyName;
    QString DefaultValue; // what a read gives for a missing or empty key
    QString DataString;   // the value read, or the value to write
    QString IniFileName;  // full path of the file
    TAction Action = paRead;
    bool Error = false;   // set when the last run failed

    // Runs the action; returns true on success. A read succeeds when it gives at least one
    // character, so a missing or empty key without a default fails.
    bool Execute();
};

} // namespace vadov
