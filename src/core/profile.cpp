#include "profile.h"

#include "inifile.h"

namespace vadov {

bool TProfile::Execute()
{
    Error = false;
    bool ok = false;
    if (!Category.isEmpty() && !KeyName.isEmpty() && !IniFileName.isEmpty()) {
        IniFile file(IniFileName);
        if (Action == paRead) {
            // The platform trims the default it is given, so a blank default gives nothing.
            DataString = file.value(Category, KeyName).value_or(DefaultValue.trimmed()).left(IniFile::kMaxValueLength);
            ok = !DataString.isEmpty();
        } else {
            ok = file.write(Category, KeyName, DataString);
        }
    }
    Error = !ok;
    return ok;
}

} // namespace vadov
