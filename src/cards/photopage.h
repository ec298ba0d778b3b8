#pragma once

#include <QByteArray>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QLocalSocket;
class QPushButton;

namespace vadov::shell {
class WorkstationContext;
}

namespace vadov::cards {

// The customer's photo: taken by the picture-taking program, chosen from a file, or deleted.
// Pictures are read into memory and checked before they are stored.
class TPhotoPage : public QWidget {
    Q_OBJECT

public:
    TPhotoPage(shell::WorkstationContext &context, QWidget *parent);
    ~TPhotoPage() override;

    QLineEdit *EdtAsNoKu, *EdtAsNimiKu;
    QLabel *ImgAsKuva;
    QPushButton *BtnKuvaa, *BtnTiedostosta, *BtnPoistaKuva;
    QTimer TimerKuvaLoad;

    static constexpr qint64 kMaxPictureBytes = 10 * 1024 * 1024;

    // The customer shown (key form and name); none stored yet when the key is empty.
    void showCustomer(const QString &key, const QString &number, const QString &name);
    void clear();
    // Asks the picture-taking program for a picture; it is stored when it has come.
    void Kuvaa();
    // Stores the picture of a file for the shown customer; false (with a message) when it is
    // no picture, too large, or there is no saved customer.
    bool LoadKuvaTiedosto(const QString &path);
    void PoistaKuva();
    QString takenFile() const;

Q_SIGNALS:
    void pictureStored();

private:
    void showPicture(const QByteArray &data);
    void pictureCame();
    void abandonRequest();

    shell::WorkstationContext &m_context;
    QString m_key;
    QLocalSocket *m_request = nullptr;
};

} // namespace vadov::cards
