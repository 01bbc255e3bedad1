#pragma once

#include <QString>
#include <exception>

// A failure of a user operation: the message is shown to the user as it stands.
class EVetakError : public std::exception
{
public:
    explicit EVetakError(QString aMessage)
        : fMessage(std::move(aMessage)), fUtf8(fMessage.toUtf8())
    {
    }
    const QString &message() const noexcept { return fMessage; }
    const char *what() const noexcept override { return fUtf8.constData(); }

private:
    QString fMessage;
    QByteArray fUtf8;
};
