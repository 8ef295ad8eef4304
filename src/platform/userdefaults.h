#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

// The user's settings for this program, with the values given on the command
// line laid over them for one run.
//
// The lasting values live in a settings file named after the bundle
// identifier ($XDG_CONFIG_HOME/<identifier>.ini, INI format). On top of them
// sits the argument layer: each "-Key value" pair among the program's
// arguments sets Key to the text "value" for this run only, and is never
// written to the file. Reads convert the way the store always has: see
// integer() and string().
//
// One store may be used from more than one thread (an update installs off
// the main thread and writes its bookkeeping): every access takes a lock.
class UserDefaults
{
public:
    // The program's own store, made on first use and kept for the life of
    // the process. Main thread only.
    static const std::shared_ptr<UserDefaults> &standard();

    // A store kept in the given INI file; for tests and tools.
    explicit UserDefaults(const QString &settingsPath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // Takes the "-Key value" pairs from the program's arguments (program name
    // first, as QCoreApplication::arguments() gives them). Arguments are only
    // read, never removed, so the program's own switches and Qt's options
    // work as before. Pass the application's arguments() once it is made:
    // Qt has taken its own options out of them by then.
    void setLaunchArguments(const QStringList &arguments);

    // The raw value of a key: the argument layer first, then the file;
    // invalid when the key is in neither.
    QVariant object(const QString &key) const;
    // A stored number, or a stored text that spells a whole integer; 0 when
    // the key is absent or holds anything else.
    qint64 integer(const QString &key) const;
    // A stored text, or the decimal text of a stored number; nothing when
    // the key is absent or holds anything else.
    std::optional<QString> string(const QString &key) const;
    // A stored number, or a stored text that spells a finite number; 0 when
    // the key is absent or holds anything else.
    double real(const QString &key) const;
    // A stored list of whole numbers, in stored order; nothing when the key
    // is absent or holds anything else. The INI file cannot tell a list of
    // one from a lone value, so a lone whole number reads as a list of one.
    std::optional<QList<qint64>> integerList(const QString &key) const;

    // Lasting writes, to the file (the argument layer is left alone).
    void setInteger(const QString &key, qint64 value);
    void setReal(const QString &key, double value);
    void setIntegerList(const QString &key, const QList<qint64> &values);
    void remove(const QString &key);
    // Writes every change to the file now; true when it got there. Callers
    // that may end the process soon after a write call it at once.
    bool sync();

    // The pairs that setLaunchArguments takes from a list of arguments: an
    // argument that begins with one "-" and a character other than "-",
    // followed by another argument, which is its value whatever it looks
    // like ("-OrvaneQuarter -1"). Later pairs win.
    static QHash<QString, QString> argumentPairs(const QStringList &arguments);
    // The conversions behind integer() and string().
    static qint64 integerValue(const QVariant &value);
    static std::optional<QString> stringValue(const QVariant &value);
    static std::optional<double> realValue(const QVariant &value);
    static std::optional<QList<qint64>> integerListValue(const QVariant &value);
    // The settings file's base name for a bundle identifier: the identifier,
    // or "Tallyport" when it is empty.
    static QString storeName(const QString &bundleIdentifier);

private:
    explicit UserDefaults(std::unique_ptr<QSettings> settings);

    mutable std::mutex m_lock;
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_arguments;
};
