// orvane-icon-render png <drawing.svg> <out.png> <width>x<height> [<option>...]
// orvane-icon-render ico <drawing.svg> <out.ico> <size>...
//
// Options of png: <colour>=<colour> swaps one colour of the drawing for another,
// --mirror flips it left to right, --rotate=<degrees> turns it clockwise.

#include "ico_writer.h"
#include "svg_raster.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QStringList>

#include <cstdio>

namespace {

// Exit code 2 marks malformed arguments, apart from 1, which reports a failure of a well-formed
// call.
int usage()
{
    std::fputs("usage: orvane-icon-render png <svg> <out.png> <width>x<height>"
               " [<from>=<to>] [--mirror] [--rotate=<degrees>]...\n"
               "       orvane-icon-render ico <svg> <out.ico> <size>...\n",
               stderr);
    return 2;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "orvane-icon-render: %s\n", qPrintable(message));
    return 1;
}

// "64x32" gives 64 by 32. Anything without exactly one x, a part that is not a number, or a side
// below 1 gives an invalid QSize, which renderPng rejects.
QSize parseSize(const QString& text)
{
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return {};
    bool okWidth = false;
    bool okHeight = false;
    const QSize size(parts[0].toInt(&okWidth), parts[1].toInt(&okHeight));
    return okWidth && okHeight && !size.isEmpty() ? size : QSize();
}

int renderPng(const QStringList& args)
{
    // args[3] exists because main calls this only with at least four arguments.
    const QSize size = parseSize(args[3]);
    if (!size.isValid())
        return fail(QStringLiteral("bad size %1").arg(args[3]));
    RenderOptions options;
    // Options are read in order. A later --mirror or --rotate overwrites an earlier one, while
    // colour swaps accumulate.
    for (const QString& option : args.mid(4)) {
        bool ok = true;
        if (option == u"--mirror") {
            options.mirror = true;
        } else if (option.startsWith(u"--rotate=")) {
            // "--rotate=" is 9 characters long; a value that is not a number, such as --rotate=x,
            // rejects the option.
            options.rotation = option.mid(9).toInt(&ok);
        } else {
            // Anything else must be exactly one from=to pair, so "--foo" or "a=b=c" is rejected.
            const QStringList colours = option.split(u'=');
            ok = colours.size() == 2;
            if (ok)
                options.colourSwaps.append({colours[0], colours[1]});
        }
        if (!ok)
            return fail(QStringLiteral("bad option %1").arg(option));
    }
    const QImage image = renderSvg(args[1], size, options);
    if (image.isNull())
        return fail(QStringLiteral("cannot render %1").arg(args[1]));
    if (!image.save(args[2], "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(args[2]));
    return 0;
}

int renderIco(const QStringList& args)
{
    QList<QImage> images;
    // Each size renders its own square image, so the icon holds the sizes in the order given, and
    // a repeated size gives a repeated entry.
    for (const QString& text : args.mid(3)) {
        bool ok = false;
        const int side = text.toInt(&ok);
        // The range matches the 256 limit in writeIco, but it is rejected here with a message
        // naming the size.
        if (!ok || side < 1 || side > 256)
            return fail(QStringLiteral("bad icon size %1").arg(text));
        const QImage image = renderSvg(args[1], QSize(side, side));
        if (image.isNull())
            return fail(QStringLiteral("cannot render %1").arg(args[1]));
        images.append(image);
    }
    if (!writeIco(args[2], images))
        return fail(QStringLiteral("cannot write %1").arg(args[2]));

    // Reads the file back with Qt's ico reader and checks the entry count and that the first image
    // decodes, so a file Qt cannot read ends with exit code 1.
    QImageReader check(args[2], "ico");
    if (check.imageCount() != images.size() || check.read().isNull())
        return fail(QStringLiteral("%1 does not read back").arg(args[2]));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Unless the caller has already chosen a platform, Qt uses the offscreen one, so rendering
    // needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops the program name, so args[0] is the mode.
    const QStringList args = app.arguments().mid(1);

    if (args.size() >= 4 && args[0] == u"png")
        return renderPng(args);
    if (args.size() >= 4 && args[0] == u"ico")
        return renderIco(args);
    return usage();
}
