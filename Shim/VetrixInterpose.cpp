#include "VetrixInterpose.h"
#include "VetrixInterposeNext.h"

#include "IDisplayList.h"
#include "IProfileStore.h"
#include "InstallActivation.h"
#include "InstallToolRunner.h"
#include "ProfileFolders.h"
#include "ProfileInstaller.h"
#include "SystemServices.h"
#include "VnxUniStringObject.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

VnxInstallActivateDisplayProfileFunction original_VnxInstallActivateDisplayProfile = nullptr;

namespace {

// The install tool the calls run, as last chosen; a call may come from any thread.
QMutex toolMutex;
QString chosenToolPath;
int chosenTimeLimitMs = InstallToolRunner::kDefaultTimeoutMs;
int chosenStopFd = -1;

// How the install tool ended in this thread's last call, when it was the cause of a failure.
// Per thread, so that a caller reads the account of its own call.
thread_local QByteArray lastToolFailure;

InstallToolRunner chosenRunner()
{
    QMutexLocker lock(&toolMutex);
    return InstallToolRunner(
        chosenToolPath.isEmpty() ? InstallToolRunner::defaultToolPath() : chosenToolPath,
        chosenTimeLimitMs, chosenStopFd);
}

// The path held by a colour-library string; a null handle is an empty path. A text with a zero
// character in it cannot name a file and is refused rather than cut short.
bool copyText(const _VnxUniString *string, QString &text)
{
    text = string ? string->text : QString();
    return !text.contains(QChar(0));
}

bool installAndActivate(_VnxUniString *profilePath, int displayIndex)
{
    lastToolFailure.clear();
    // Nothing may escape into a C caller.
    try {
        QString path;
        if (!copyText(profilePath, path))
            return false;
        SystemServices &services = SystemServices::instance();
        const ProfileInstaller installer(
            services.profileStore(), ProfileFolders::systemProfileFolders());
        const InstallToolRunner runner = chosenRunner();
        QString toolFailure;
        const bool installed
            = InstallActivation(services.displayList(), services.profileStore(), installer, runner)
                  .run(path, displayIndex, &toolFailure);
        lastToolFailure = toolFailure.toUtf8();
        return installed;
    } catch (...) {
        lastToolFailure.clear();
        return false;
    }
}

void report(bool installed, int *error)
{
    if (error)
        *error = installed ? VetrixInterposeNoError : VetrixInterposeInstallError;
}

} // namespace

void VetrixInterposeInstallActivateDisplayProfile(
    _VnxUniString *profilePath, int displayIndex, int *error)
{
    report(installAndActivate(profilePath, displayIndex), error);
}

void VetrixInterposeUseInstallTool(const char *toolPath, int timeLimitMs)
{
    try {
        const QString path = toolPath ? QFile::decodeName(toolPath) : QString();
        QMutexLocker lock(&toolMutex);
        chosenToolPath = path;
        chosenTimeLimitMs = timeLimitMs > 0 ? timeLimitMs : InstallToolRunner::kDefaultTimeoutMs;
    } catch (...) { }
}

void VetrixInterposeStopInstallToolOn(int fd)
{
    QMutexLocker lock(&toolMutex);
    chosenStopFd = fd;
}

const char *VetrixInterposeLastFailure()
{
    return lastToolFailure.constData();
}

void VnxInstallActivateDisplayProfile(_VnxUniString *profilePath, int displayIndex, int *error)
{
    if (!original_VnxInstallActivateDisplayProfile) {
        original_VnxInstallActivateDisplayProfile
            = reinterpret_cast<VnxInstallActivateDisplayProfileFunction>(
                dlsym(RTLD_NEXT, "VnxInstallActivateDisplayProfile"));
    }
    report(installAndActivate(profilePath, displayIndex), error);
}
