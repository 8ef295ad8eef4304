/*
 * Sets up a temporary folder with a running bundle and hands out update environments whose paths
 * all lie inside it. File operations start as the system's own and can be replaced by a test,
 * while starting programs and reaching install steps are only logged. The logs and the settings
 * store are shared by all environments, so a test can play several process starts in a row and
 * read the combined result.
 */
#include "support/updatesandbox.h"

#include "platform/bundleinfo.h"
#include "platform/userdefaults.h"
#include "update/updateconfig.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

UpdateSandbox::UpdateSandbox(const TestBundleContents &running)
    : m_running(running)
{
    QDir().mkpath(m_dir.filePath(u"Applications"_s));
    TestBundle::make(bundlePath(), running);
    m_defaults = std::make_shared<UserDefaults>(m_dir.filePath(u"config/orvane.conf"_s));
    // Made only to borrow its three file operations as defaults, so the empty arguments don't
    // matter.
    const UpdateEnvironment system = UpdateEnvironment::withSystemCalls({}, {}, {}, {});
    exchange = system.exchange;
    rename = system.rename;
    copy = system.copy;
}

QString UpdateSandbox::supportDirectory() const
{
    return QDir(QDir(m_dir.path()).canonicalPath()).filePath(u"data/"_s + m_running.identifier + u"/Updates"_s);
}

QString UpdateSandbox::bundlePath() const
{
    // Symbolic links resolved, as the running program sees its own path.
    return QDir(QDir(m_dir.path()).canonicalPath()).filePath(u"Applications/Orvane.app"_s);
}

QString UpdateSandbox::applicationsFolder() const
{
    return m_dir.filePath(u"data/applications"_s);
}

UpdateEnvironment UpdateSandbox::environment() const
{
    // Read anew on each call, so after an install the next environment sees the new build. With no
    // readable bundle it is an empty BundleInfo.
    BundleInfo bundle = BundleInfo::fromBundle(bundlePath()).value_or(BundleInfo());
    UpdateEnvironment environment =
        UpdateEnvironment::withSystemCalls(bundle, supportDirectory(), applicationsFolder(), m_defaults);
    // Copied now: replacing one of these members later leaves environments already made as they
    // were.
    environment.exchange = exchange;
    environment.rename = rename;
    environment.copy = copy;
    // Holds the shared log itself, not the sandbox, and reports success so the installer carries
    // on.
    environment.startDetached = [started = m_started](const QString &program, const QStringList &arguments) {
        started->append((QStringList{program} + arguments).join(u" | "_s));
        return true;
    };
    environment.run = [](const QString &, const QStringList &) { return 0; };
    environment.reached = [reached = m_reached](InstallStep step) { reached->append(step); };
    environment.systemIsAtLeast = [](QStringView) { return true; };
    return environment;
}

StagedUpdate UpdateSandbox::stage(qint64 build, TestBundleContents contents)
{
    const UpdateEnvironment env = environment();
    // The build argument wins over the one in contents. Build 7 lands in 7/app/Orvane.app under
    // the support folder.
    contents.build = QString::number(build);
    const QString app = QDir::cleanPath(env.supportDirectory + u"/"_s + QString::number(build) + u"/app/Orvane.app"_s);
    TestBundle::make(app, contents);
    const StagedUpdate staged{build, u"2.0"_s, u"Faster start"_s, app};
    // Written after the bundle it names is in place.
    staged.save(env.supportDirectory);
    return staged;
}

qint64 UpdateSandbox::buildAt(const QString &bundle)
{
    const auto info = BundleInfo::fromBundle(bundle);
    return info ? UpdateConfig::currentBuild(*info) : -1;
}
