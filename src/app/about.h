#pragma once

#include "shell/childwindow.h"

class QLabel;

namespace vadov::app {

// The about box: program, version, notice, company row, database and user.
class TMdiCAbout : public shell::ChildWindow {
    Q_OBJECT

public:
    explicit TMdiCAbout(shell::WorkstationContext &context, QWidget *parent = nullptr);

    QLabel *ProductName;
    QLabel *Version;
    QLabel *Copyright;
    QLabel *Comments;
    QLabel *LabKanta;
    QLabel *LabKayttaja;

    // Shows the current values; run each time the box becomes active.
    void FormActivate();
};

} // namespace vadov::app
