#include "support/updatesandbox.h"

#include "platform/bundleinfo.h"
#include "platform/userdefaults.h"
#include "update/updateconfig.h"

#include <QDir>

UpdateSandbox::UpdateSandbox(const TestBundleSpec &running) : m_running(running)
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("Applications")));
    TestBundle::make(bundlePath(), running);
    m_defaults = std::make_shared<UserDefaults>(m_dir.filePath(QStringLiteral("config/orvane.conf")));
    const UpdateEnvironment system = UpdateEnvironment::withSystemCalls({}, {}, {}, {});
    exchange = system.exchange;
    rename = system.rename;
}

QString UpdateSandbox::bundlePath() const
{
    // Symbolic links resolved, as the running program sees its own path.
    return QDir(QDir(m_dir.path()).canonicalPath()).filePath(QStringLiteral("Applications/Orvane.app"));
}

QString UpdateSandbox::applicationsFolder() const
{
    return m_dir.filePath(QStringLiteral("data/applications"));
}

UpdateEnvironment UpdateSandbox::environment() const
{
    BundleInfo bundle = BundleInfo::fromBundle(bundlePath()).value_or(BundleInfo());
    const QString support =
        QDir(QDir(m_dir.path()).canonicalPath()).filePath(QStringLiteral("data/") + m_running.identifier + QStringLiteral("/Updates"));
    UpdateEnvironment environment = UpdateEnvironment::withSystemCalls(bundle, support, applicationsFolder(), m_defaults);
    environment.exchange = exchange;
    environment.rename = rename;
    environment.startDetached = [started = m_started](const QString &program, const QStringList &arguments) {
        started->append((QStringList{program} + arguments).join(QStringLiteral(" | ")));
        return true;
    };
    environment.run = [](const QString &, const QStringList &) { return 0; };
    environment.reached = [reached = m_reached](InstallStep step) { reached->append(step); };
    environment.systemIsAtLeast = [](QStringView) { return true; };
    return environment;
}

StagedUpdate UpdateSandbox::stage(qint64 build, TestBundleSpec spec)
{
    const UpdateEnvironment env = environment();
    spec.build = QString::number(build);
    const QString app = QDir::cleanPath(env.supportDirectory + QStringLiteral("/") + QString::number(build)
                                        + QStringLiteral("/app/Orvane.app"));
    TestBundle::make(app, spec);
    const StagedUpdate staged{build, QStringLiteral("2.0"), QStringLiteral("Faster start"), app};
    staged.save(env.supportDirectory);
    return staged;
}

qint64 UpdateSandbox::buildAt(const QString &bundle)
{
    const auto info = BundleInfo::fromBundle(bundle);
    return info ? UpdateConfig::currentBuild(*info) : -1;
}
