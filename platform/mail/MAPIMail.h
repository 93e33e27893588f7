#pragma once
// Hands one message with file attachments to the desktop's mail client. The client's
// compose window takes it from there (xdg-email): the user types recipients and text in
// the client itself. Returning means "handed over"; whether the user then sends it cannot
// be seen from here.

#include <QObject>
#include <QString>
#include <QStringList>

class TMAPIMail : public QObject {
public:
    explicit TMAPIMail(QObject *owner = nullptr);

    // Result codes of Send besides 0 (handed over).
    static constexpr int kUserAbort = 1;
    static constexpr int kLoginFailure = 3;
    static constexpr int kNoMailClient = 1000;   // no mail client configured, or no xdg-email
    static constexpr int kStartFailure = 1001;

    QString Subject;
    QString Body;
    // One recipient a line; "CC:" and "BCC:" (any case) mark copies and blind copies.
    QStringList Recipients;
    // Full paths of the files to attach.
    QStringList Attachments;
    // Display names by index; the mail client shows the file's own name, so these stay
    // properties only, like ResolveNames and the sender.
    QStringList AttachmentNames;
    bool EditDialog = true;
    bool ResolveNames = false;
    bool RequestReceipt = false;
    QString SenderName;
    QString SenderAddress;

    int LastResult = 0;
    // The flags of the last send (1 logon dialog, 8 compose dialog, 2 new session or receipt).
    int LastFlags = 0;

    // The program run by Send; tests point it elsewhere.
    QString Program = QStringLiteral("xdg-email");

    // The argument vector handed to the program: the texts and files as options, the
    // recipients in one percent-encoded mailto URI.
    QStringList Arguments() const;
    // True when the message was handed to the mail client; LastResult holds the code.
    bool Send();
};

// The text shown for a failed send.
QString MAPIResultText(int code);
