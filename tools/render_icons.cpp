// Writes the program's icon as PNG files for the hicolor theme:
//   render_icons OUTDIR  ->  OUTDIR/<size>x<size>/apps/org.velbrook.Velbrook.png
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "main_window/AppIcon.h"

// Exits with 2 on a wrong argument count, 1 at the first PNG that cannot be saved, and 0 when all
// sizes are written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_icons OUTDIR\n");
        return 2;
    }
    // Must be set before QGuiApplication is constructed, which picks the platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = root + QStringLiteral("/%1x%1/apps").arg(size);
        QDir().mkpath(folder);
        if (!velbrook::DrawAppIcon(size).save(folder + QStringLiteral("/org.velbrook.Velbrook.png"))) return 1;
    }
    return 0;
}
