/*
 * Parses worldctl's command line and hands the command and its arguments to WorldControl, whose
 * result becomes the exit code. The world file and state folder come from --world and --state,
 * which default to World::worldFilePath() and World::stateFolderPath().
 */
#include "WorldControl.h"

#include <World.h>

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("worldctl"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Looks at and changes the simulated world.\n\n"
        "Commands:\n"
        "  show                         the world and its state\n"
        "  read <display> <r> <g> <b>   a reading of that RGB on that display, as the\n"
        "                               instrument takes it (nothing is painted)\n"
        "  dial display|ambient|calibration\n"
        "  room [illuminant] [lux] [screen reflectance]   e.g. room D65 500\n"
        "  plug | unplug                the instrument"));
    parser.addHelpOption();
    QCommandLineOption worldOption(QStringLiteral("world"), QStringLiteral("The world file."),
        QStringLiteral("file"), World::worldFilePath());
    QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("The state folder."),
        QStringLiteral("folder"), World::stateFolderPath());
    parser.addOption(worldOption);
    parser.addOption(stateOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    // Handles --help itself, and on an unknown option reports it and ends the process, so the
    // command only runs with a valid option set.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The streams are held by reference, so they must outlive the control; both live until main
    // returns.
    WorldControl control(parser.value(worldOption), parser.value(stateOption), out, err);
    return control.run(parser.positionalArguments());
}
