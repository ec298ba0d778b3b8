#pragma once

#include "receipt.h"
#include "receiptsaver.h"
#include "till.h"

#include "shell/childwindow.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolButton;

namespace vadov::dialogs {
class TLookUpDlg;
}

namespace vadov::till {

// The till: a cashier builds one receipt at a time and closes it with a payment button.
class TMdiCUpdKuitti : public shell::ChildWindow {
    Q_OBJECT

public:
    explicit TMdiCUpdKuitti(shell::WorkstationContext &context, QWidget *parent = nullptr);

    // The print step of a saved receipt; the printing parts of the program plug in here.
    using PrintStep = std::function<void(const SavedReceipt &)>;
    void setPrintStep(PrintStep step) { m_printStep = std::move(step); }

    // Tool bar.
    QLabel *LabKassaNo;
    // Shown while the till sells from its own copy into its journal.
    QLabel *LabOffline;
    QPushButton *BBtnAuki, *BBtnKateinen, *BBtnPankki, *BBtnLuotto, *BBtnLSeteli, *BBtnYrityslippu;
    QPushButton *BBtnPoistaRivi, *BBtnHylkaa, *BBtnSulje;
    // Entry panel.
    QToolButton *BBtnMyyjaHaku;
    QLineEdit *EdtMyyja, *EdtMyyjaNimi;
    QLineEdit *EdtTuote;
    QToolButton *BBtnTuoteHaku;
    QLineEdit *EdtNimike, *EdtMaara, *EdtHinta;
    QCheckBox *ChkTulosta;
    QPushButton *BBtnRValmis;
    // Customer panel.
    QLineEdit *EdtAsNo, *EdtAsNimi, *EdtKatuOsoite1, *EdtKatuOsoite2, *EdtPostiNo, *EdtPostiToimiPaikka;
    QToolButton *BBtnAsiHaku, *BBtnPostiHaku;
    QPlainTextEdit *MemoKortit;
    QStatusBar *StatusBar; // the focused control's hint, and the one under the mouse
    // Group quick buttons and the rows.
    std::array<QPushButton *, 10> BBtnHaku;
    QTableWidget *GridRivit;
    // Totals.
    QLabel *LabValuutta1, *LabValuutta2;
    QLineEdit *EdtSumma, *EdtAlv, *EdtSumma2, *EdtAlv2;

    dialogs::TLookUpDlg *LookUpTuote, *LookUpAsiakas, *LookUpPosti, *LookUpMyyja, *LookUpRyhma;

    const Receipt &receipt() const { return m_receipt; }
    int kassaNo() const { return m_kassaNo; }
    const CurrencyRule &currencyRule() const { return m_currency; }
    // Selling from the till's copy into its journal, the database being away.
    bool isOffline() const { return m_offline; }
    void setOffline(bool offline);

    // Operations.
    void ClearScreen(bool keepRows);
    void LaskeSumma();
    // The product by code, else by barcode, into the entry fields; false when there is none.
    bool TuoteHaku(const QString &codeOrBarcode);
    void AsiHaku(const QString &number);
    void FindKortti(const QString &customerNumber);
    void SyncKortti(const QString &cardNumber);
    void MyyjaHaku(const QString &number);
    // The save of a payment button; false when nothing was stored.
    bool LisaaKuitti(PaymentType payment);
    // The question of a receipt kept whose slip was never printed: "%1" its number, "%2" when.
    static QString SlipDueText();

    // Handlers.
    void EdtTuoteEnter();
    void EdtTuoteExit();
    void BBtnRValmisClick();
    void BBtnPoistaRiviClick();
    void BBtnHylkaaClick();
    void BBtnAukiClick();
    void EdtAsNoExit();
    void EdtPostiNoExit();
    void EdtMyyjaExit();
    void BBtnTuoteHakuClick();
    void BBtnAsiHakuClick();
    void BBtnPostiHakuClick();
    void BBtnMyyjaHakuClick();
    void BBtnHakuClick(int slot);
    void Aseta_Hakupainikkeet();

protected:
    // Keeps the seller and the till number for the next window.
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The database the till reads and sells to: the shared one, or the till's own while the
    // shared one is away.
    store::Database &db();
    // A guarded operation that goes on from the till's copy when the database is away.
    bool tillGuarded(const std::function<void()> &operation);
    // Where receipts go; made on first use (the journal's file is opened then).
    Till &till();
    void printSlip(const SavedReceipt &saved, const QString &token);
    // Receipts kept whose slips were never printed: each offered for printing.
    void offerSlipsDue();
    void buildWindow();
    void buildLookups();
    void readCompany();
    void setDefaultButton(QPushButton *button);
    void appendGridRow(const ReceiptRow &row);
    ReceiptCustomer customer() const;
    QString translate(const QString &key, const QString &finnish) const;

    shell::WorkstationContext &m_context;
    Receipt m_receipt;
    CurrencyRule m_currency;
    bool m_showSecondCurrency = false;
    int m_kassaNo = 0;
    QPushButton *m_default = nullptr;
    QString m_lastPostCode;
    QTimer *m_clearTimer;
    PrintStep m_printStep;
    bool m_offline = false;
    std::unique_ptr<Till> m_till;
};

} // namespace vadov::till
