#pragma once

#include <QString>

#include <stdexcept>

// Root of the exchange framework's own classes; it carries nothing itself but
// lets callers hold any framework object by one base.
class TADEBaseObject {
public:
    virtual ~TADEBaseObject() = default;
};

// Every failure raised by the exchange framework. The message is kept as
// QString for the user and handed to std::exception as UTF-8, so a handler
// that only knows std::exception still shows the German text intact.
class EADEError : public std::runtime_error {
public:
    explicit EADEError(const QString &aMessage)
        : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}
    const QString &Message() const noexcept { return fMessage; }

private:
    QString fMessage;
};

// A text that should have been a number (a "#" value of a descriptor).
class EConvertError : public EADEError {
public:
    using EADEError::EADEError;
};

// Raised when a progress callback asks a stream operation to stop.
class ECancelException : public EADEError {
public:
    ECancelException() : EADEError(QStringLiteral("Abbruch durch Anwender!")) {}
    using EADEError::EADEError;
};
