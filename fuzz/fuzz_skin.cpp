// skin.cfg: the look's palette and encroachment lines, then every metric and size the style
// computes from them.
#include "FuzzScratch.h"
#include "OstrelStyle.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPalette>
#include <QStyleOptionTab>

namespace {
// Drops every Qt message; it is installed only while the style runs.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication(FuzzScratch::Application::Widgets);
    // The scratch skin has no images; the style says so for every set.
    qInstallMessageHandler(quiet);
    const QString skin = QDir(FuzzScratch::folder()).filePath(QStringLiteral("skin"));
    QDir().mkpath(skin);
    const QString config = QDir(skin).filePath(QStringLiteral("skin.cfg"));
    // Removed first so that a failed open cannot leave an earlier input's skin.cfg for the style
    // to read.
    QFile::remove(config);
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    OstrelStyle style(skin);
    QPalette palette;
    // polish gets a default palette, which the style may change from the skin's palette lines.
    style.polish(palette);
    QStyleOptionTab tab;
    tab.rect = QRect(0, 0, 120, 30);
    tab.text = QStringLiteral("Tab");
    // Every standard metric up to PM_TitleBarButtonSize, then the first eight custom ones; each is
    // asked once without an option and once with the tab.
    QList<int> metrics;
    for (int metric = 0; metric <= int(QStyle::PM_TitleBarButtonSize); ++metric)
        metrics << metric;
    for (int custom = 0; custom < 8; ++custom)
        metrics << QStyle::PM_CustomBase + custom;
    for (int metric : metrics) {
        style.pixelMetric(QStyle::PixelMetric(metric), nullptr, nullptr);
        style.pixelMetric(QStyle::PixelMetric(metric), &tab, nullptr);
    }
    // The tab is sized and its text placed in each of the four rounded shapes, with the same
    // rectangle and text each time.
    for (int shape : {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
             QTabBar::RoundedEast}) {
        tab.shape = QTabBar::Shape(shape);
        style.sizeFromContents(QStyle::CT_TabBarTab, &tab, QSize(80, 20), nullptr);
        style.subElementRect(QStyle::SE_TabBarTabText, &tab, nullptr);
    }
    // Restores Qt's default handler so later messages in the process are not lost.
    qInstallMessageHandler(nullptr);
    return 0;
}
