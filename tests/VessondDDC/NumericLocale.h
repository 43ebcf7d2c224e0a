#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtTest>

#include <clocale>

// The DDC library's decimals must not follow LC_NUMERIC. CTest runs these tests under a locale
// that writes a decimal comma, and a case may switch to one for its own span. A locale the
// system lacks leaves the C locale in force, and the tests would pass without having tried
// anything: its absence fails them, saying what to do.

inline QString missingLocaleMessage(const QByteArray &name)
{
    return QStringLiteral("The locale %1 is not installed, so nothing here runs under a decimal "
                          "comma: generate it (scripts/install-deps.sh, as root)")
        .arg(QString::fromLatin1(name));
}

// Empty when the locale LC_ALL names, if any, is the one in force (QCoreApplication set it).
inline QString environmentLocaleProblem()
{
    const QByteArray wanted = qgetenv("LC_ALL");
    if (wanted.isEmpty())
        return QString();
    const char *inForce = std::setlocale(LC_NUMERIC, nullptr);
    return inForce && wanted == inForce ? QString() : missingLocaleMessage(wanted);
}

// The C library's locale set to `name` for the scope, and put back afterwards.
class NumericLocale
{
public:
    explicit NumericLocale(const QByteArray &name)
        : m_previous(std::setlocale(LC_ALL, nullptr))
        , m_set(std::setlocale(LC_ALL, name.constData()) != nullptr)
    { }
    ~NumericLocale() { std::setlocale(LC_ALL, m_previous.constData()); }
    NumericLocale(const NumericLocale &) = delete;
    NumericLocale &operator=(const NumericLocale &) = delete;

    bool isSet() const { return m_set; }
    // What printf now writes between a number's whole part and its fraction.
    static char decimalPoint() { return *std::localeconv()->decimal_point; }

private:
    QByteArray m_previous;
    bool m_set;
};

// The locales a case runs under: the C locale and two that write a decimal comma.
inline QList<QByteArray> testLocales()
{
    return {
        QByteArrayLiteral("C"), QByteArrayLiteral("de_DE.UTF-8"), QByteArrayLiteral("fr_FR.UTF-8")};
}

// A data table of one row per locale above, in the column "locale".
inline void addLocaleRows()
{
    QTest::addColumn<QByteArray>("locale");
    for (const QByteArray &locale : testLocales())
        QTest::newRow(locale.constData()) << locale;
}

// Switches the case's C library locale to `locale` for the rest of its span, or fails the case
// when the system lacks it; a comma locale must really write a comma.
#define SWITCH_TO_LOCALE(locale)                                                                   \
    const NumericLocale numericLocale(locale);                                                     \
    QVERIFY2(numericLocale.isSet(), qPrintable(missingLocaleMessage(locale)));                     \
    QVERIFY((locale) == "C" || NumericLocale::decimalPoint() == ',')
