/*
 * Shows and stores one customer's picture in the ASKUVA table, keyed by AsNo. showCustomer records
 * the key and loads the stored bytes. Kuvaa asks a sibling program over a local socket to write a
 * picture to takenFile(); then either the socket's first answer line or the single-shot timer
 * calls pictureCame, which loads that file if it exists. LoadKuvaTiedosto checks size and image
 * format, replaces the stored row in a transaction, shows the picture and emits pictureStored.
 * m_request and TimerKuvaLoad are the state shared by the request path, and abandonRequest drops
 * both so that a late answer is ignored.
 */
#include "photopage.h"

#include "shell/context.h"
#include "shell/hints.h"
#include "shell/messages.h"
#include "shell/sibling.h"
#include "store/registerrows.h"
#include "store/rowwriter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vadov::cards {

namespace {
// The picture table, keyed by AsNo, with the picture bytes in AsKuva.
const QString kPictures = QStringLiteral("ASKUVA");
}

TPhotoPage::TPhotoPage(shell::WorkstationContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    EdtAsNoKu = new QLineEdit(this);
    EdtAsNoKu->setObjectName(QStringLiteral("EdtAsNoKu"));
    EdtAsNimiKu = new QLineEdit(this);
    EdtAsNimiKu->setObjectName(QStringLiteral("EdtAsNimiKu"));
    EdtAsNimiKu->setAccessibleName(QStringLiteral("Asiakkaan nimi"));
    shell::SetEditReadOnly(EdtAsNoKu, true);
    shell::SetEditReadOnly(EdtAsNimiKu, true);
    ImgAsKuva = new QLabel(this);
    ImgAsKuva->setObjectName(QStringLiteral("ImgAsKuva"));
    ImgAsKuva->setAccessibleName(QStringLiteral("Asiakkaan kuva"));
    // This fixed size is also the target size that showPicture scales every picture to.
    ImgAsKuva->setFixedSize(387, 287);
    ImgAsKuva->setAlignment(Qt::AlignCenter);
    ImgAsKuva->hide();
    BtnKuvaa = shell::MakeButton(this, "BtnKuvaa", QStringLiteral("K&uvaa"), QStringLiteral("|Ota kuva."));
    BtnTiedostosta = shell::MakeButton(this, "BtnTiedostosta", QStringLiteral("&Tiedostosta"), QStringLiteral("|Ota kuva tiedostosta."));
    BtnPoistaKuva = shell::MakeButton(this, "BtnPoistaKuva", QStringLiteral("&Poista kuva"), QStringLiteral("|Poista kuva tietokannasta."));
    auto *label = new QLabel(QStringLiteral("Asiakas"), this);
    label->setObjectName(QStringLiteral("LabEdtAsNoKu"));
    label->setBuddy(EdtAsNoKu);
    auto *who = new QHBoxLayout;
    who->addWidget(label);
    who->addWidget(EdtAsNoKu);
    who->addWidget(EdtAsNimiKu, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BtnKuvaa, BtnTiedostosta, BtnPoistaKuva})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(ImgAsKuva);
    body->addLayout(buttons);
    body->addStretch();
    auto *box = new QVBoxLayout(this);
    box->addLayout(who);
    box->addLayout(body);
    box->addStretch();

    // Single-shot, so each request gets at most one timeout, which ends it like an answer would.
    TimerKuvaLoad.setSingleShot(true);
    connect(&TimerKuvaLoad, &QTimer::timeout, this, &TPhotoPage::pictureCame);
    connect(BtnKuvaa, &QPushButton::clicked, this, &TPhotoPage::Kuvaa);
    connect(BtnTiedostosta, &QPushButton::clicked, this, [this] {
        // The dialog opens in the Vezer.Dir folder; a cancelled dialog gives an empty path, and
        // then nothing is loaded.
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Asiakaskuva."), m_context.settings.Vezer.Dir,
                                                          QStringLiteral("Kuvat (*.jpg *.jpeg *.png *.bmp)"));
        if (!path.isEmpty())
            LoadKuvaTiedosto(path);
    });
    connect(BtnPoistaKuva, &QPushButton::clicked, this, &TPhotoPage::PoistaKuva);
}

TPhotoPage::~TPhotoPage() = default;

QString TPhotoPage::takenFile() const
{
    // The picture program's file; this program's temporary folder when none is set.
    const QString stem = m_context.settings.Vezer.File.isEmpty() ? QDir::temp().filePath(QStringLiteral("Vid01")) : m_context.settings.Vezer.File;
    // For example, a File setting of "D:/cam/shot" gives "D:/cam/shot.jpg".
    return stem + QStringLiteral(".jpg");
}

void TPhotoPage::clear()
{
    // With the key cleared, LoadKuvaTiedosto and PoistaKuva store or delete nothing until
    // showCustomer sets a key again.
    m_key.clear();
    EdtAsNoKu->clear();
    EdtAsNimiKu->clear();
    ImgAsKuva->clear();
    ImgAsKuva->hide();
}

void TPhotoPage::showCustomer(const QString &key, const QString &number, const QString &name)
{
    // A picture asked for another customer never lands on this one: its answer is not waited for.
    if (key != m_key)
        abandonRequest();
    clear();
    m_key = key;
    EdtAsNoKu->setText(number);
    EdtAsNimiKu->setText(name);
    std::optional<store::RegisterRow> row;
    // A blank or all-space key means the customer has no stored row yet, so no lookup is made. A
    // failed guarded lookup also leaves row empty, and no picture is shown.
    if (!key.trimmed().isEmpty())
        m_context.guarded(this, [&] { row = store::FindRegisterRow(m_context.database(), kPictures, QStringLiteral("AsNo"), {key}); });
    if (row)
        showPicture(row->values.value(1).toByteArray());
}

void TPhotoPage::showPicture(const QByteArray &data)
{
    QImage picture;
    // Empty or undecodable bytes hide the label rather than leaving an earlier picture in view.
    if (data.isEmpty() || !picture.loadFromData(data)) {
        ImgAsKuva->hide();
        return;
    }
    // Vezer.Stretch fills the 387x287 label whatever the shape. Otherwise the shape is kept: a
    // 774x400 picture becomes 387x200.
    const Qt::AspectRatioMode mode = m_context.settings.Vezer.Stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio;
    ImgAsKuva->setPixmap(QPixmap::fromImage(picture.scaled(ImgAsKuva->size(), mode, Qt::SmoothTransformation)));
    ImgAsKuva->show();
}

void TPhotoPage::Kuvaa()
{
    // TakePicSrv names the sibling program's socket and also appears in the failure message.
    const QString title = m_context.settings.Vezer.TakePicSrv;
    const QString failed = m_context.Translate(QStringLiteral("MdiCUpdKortti.C15"),
                                               QStringLiteral("Kuvan haku ei onnistunut! (") + title + QStringLiteral(")"));
    // A second request replaces the first: only one picture is stored.
    abandonRequest();
    // The old file is removed first, because pictureCame decides by whether the file exists; a
    // leftover file from an earlier request would otherwise be stored as the new picture.
    QFile::remove(takenFile());
    m_request = new QLocalSocket(this);
    m_request->connectToServer(shell::SiblingSocketName(QString(), title));
    // Waits up to 200 ms for the connection while the window is blocked; on failure no timer is
    // started and the desk gets the message.
    if (!m_request->waitForConnected(200)) {
        m_request->deleteLater();
        m_request = nullptr;
        m_context.messages().information(this, failed);
        return;
    }
    // The request is one line: the kTakePictureRequest bytes, a space, the UTF-8 target path and a
    // newline.
    m_request->write(QByteArray(shell::kTakePictureRequest.data(), shell::kTakePictureRequest.size()) + ' ' + takenFile().toUtf8() + '\n');
    m_request->flush();
    // The answer or the end of the wait, whichever comes first; the window goes on meanwhile.
    connect(m_request, &QLocalSocket::readyRead, this, [this, socket = m_request] {
        if (socket != m_request || !socket->canReadLine())
            return;
        TimerKuvaLoad.stop();
        pictureCame();
    });
    // Interval is in milliseconds; a negative setting becomes 0, so the timeout fires on the next
    // pass of the event loop.
    TimerKuvaLoad.start(std::max(0, m_context.settings.Vezer.Interval));
}

void TPhotoPage::abandonRequest()
{
    // Stops the timer as well, so a pending timeout cannot call pictureCame after the request is
    // gone.
    TimerKuvaLoad.stop();
    if (m_request) {
        m_request->abort();
        m_request->deleteLater();
        m_request = nullptr;
    }
}

void TPhotoPage::pictureCame()
{
    // Whichever path arrives first shuts the other one off: the timer stops, and clearing
    // m_request makes the readyRead lambda's check fail. The answer's text is never read; only the
    // file's presence decides.
    TimerKuvaLoad.stop();
    if (m_request) {
        m_request->deleteLater();
        m_request = nullptr;
    }
    // A picture that did not come in time is ignored; "Kuvaa" may be pressed again.
    if (QFileInfo::exists(takenFile()))
        LoadKuvaTiedosto(takenFile());
}

bool TPhotoPage::LoadKuvaTiedosto(const QString &path)
{
    // A missing or empty path returns false without any message.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    auto &messages = m_context.messages();
    if (m_key.trimmed().isEmpty()) {
        messages.information(this, m_context.Translate(QStringLiteral("MdiCUpdKortti.C36"), QStringLiteral("Tallenna asiakas ennen kuvaa.")));
        return false;
    }
    QFile file(path);
    // The size is checked from the file system before reading, so an oversized file is refused
    // without being loaded into memory.
    if (QFileInfo(path).size() > kMaxPictureBytes) {
        messages.information(this, m_context.Translate(QStringLiteral("MdiCUpdKortti.C37"), QStringLiteral("Kuva on liian suuri (enintään 10 Mt).")));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        messages.information(this, m_context.Translate(QStringLiteral("MdiCUpdKortti.C38"), QStringLiteral("Kuvaa ei voi lukea: ")) + file.errorString());
        return false;
    }
    // One byte more than the limit is read, so a file that grew after the size check is still
    // caught below: at 10485761 bytes, size() exceeds kMaxPictureBytes and the file is refused.
    const QByteArray data = file.read(kMaxPictureBytes + 1);
    QImage picture;
    if (data.size() > kMaxPictureBytes || !picture.loadFromData(data)) {
        messages.information(this, m_context.Translate(QStringLiteral("MdiCUpdKortti.C39"), QStringLiteral("Tiedosto ei ole kuva.")));
        return false;
    }
    // guarded returns false when the lambda throws, in which case commit is never reached. Replace
    // on conflict keeps one picture per AsNo.
    const bool stored = m_context.guarded(this, [&] {
        store::Transaction transaction(m_context.database());
        store::RowInserter(m_context.database(), kPictures, {QStringLiteral("AsNo"), QStringLiteral("AsKuva")}, store::OnConflict::Replace)
            .insert({m_key, data});
        transaction.commit();
    });
    if (!stored)
        return false;
    // The checked bytes are shown as stored, without reading the file again.
    showPicture(data);
    Q_EMIT pictureStored();
    return true;
}

void TPhotoPage::PoistaKuva()
{
    // The label is emptied even when there is no key to delete by. The delete's outcome is not
    // shown, and no signal is emitted.
    ImgAsKuva->clear();
    ImgAsKuva->hide();
    if (m_key.trimmed().isEmpty())
        return;
    m_context.guarded(this, [&] {
        store::Transaction transaction(m_context.database());
        store::DeleteByKey(m_context.database(), kPictures, QStringLiteral("AsNo"), {m_key});
        transaction.commit();
    });
}

} // namespace vadov::cards
