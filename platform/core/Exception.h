#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

// The library's general names live in this namespace, so that a host
// program's own Exception, Session() or Beep() never meets them. The T and E
// classes keep their global names.
namespace orvoquery {

// The general error of the run time: a message meant for the user. Everything
// the system raises derives from it, so the application's default handler can
// show any of them with one catch.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);

    // Builds the message from a pattern whose %s and %d markers are filled,
    // in order, with Args. The patterns are kept in the form users and older
    // files know them ("Can't open file %s.").
    static Exception CreateFmt(const char* pattern, const QStringList& args);

    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Fills %s and %d markers of Pattern, in order, with Args; "%%" stays a "%".
QString FormatMessage(const char* pattern, const QStringList& args);

} // namespace orvoquery

// A stream ended before the bytes asked for were there.
class EReadError : public orvoquery::Exception {
public:
    EReadError();
};

// A stream did not take all the bytes given to it.
class EWriteError : public orvoquery::Exception {
public:
    EWriteError();
};

// An index outside a list, where the list does not forgive it.
class EListError : public orvoquery::Exception {
public:
    explicit EListError(int index);
};

// A text that was to be read as a number is not one.
class EConvertError : public orvoquery::Exception {
public:
    using Exception::Exception;
    static EConvertError InvalidInteger(const QString& text);
};

// Errors of the database engine: aliases, drivers, tables and data sets.
class EDatabaseError : public orvoquery::Exception {
public:
    using Exception::Exception;
};

// A database server could not be reached at all: the error says nothing
// of the statement or the tables, and asking again waits as long again.
class EConnectError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

namespace orvoquery {

// Text to integer as the run time converts it; raises EConvertError.
int StrToInt(const QString& text);

} // namespace orvoquery
