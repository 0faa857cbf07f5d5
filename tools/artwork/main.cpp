// Draws the windows' artwork and the program's icon. The files it writes are kept in the
// sources: the windows' pictures are compiled into the program, the icon at every size is
// installed into the hicolor icon theme, and the Windows icon file goes into the executable's
// resources. Run it again after changing a picture here:
//   varnel-artwork <assets folder> <icon theme folder> <icon name>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>

namespace {

// The family that CjkFont gives to every text drawn here, the Latin "Varnel" and "V" included.
// Where it is not installed Qt picks another family in its place, so the same code can then draw
// different letters.
const QString Cjk = QStringLiteral("Noto Sans CJK SC");

// Every window that uses a colour key reserves pure black (or pure blue) for see-through pixels,
// so the artwork never paints those colours inside its shapes.
const QColor Ink(14, 9, 5);
// TitleStrip writes these same three numbers out again with an alpha of 160 for its line, so a new
// gold has to be entered there too.
const QColor Gold(226, 184, 96);
// The launcher's soft light and the Over look in CircleClose repeat these numbers as literals and
// do not follow a change made here.
const QColor Ember(196, 92, 38);
const QColor Parchment(240, 226, 196);

// With alpha the canvas starts fully transparent. Without it the image has no alpha channel and
// starts as Ink, which is what stays visible wherever the drawing leaves a gap, such as outside a
// LinkButton's rounded corners.
QImage Canvas(int w, int h, bool alpha) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(alpha ? Qt::transparent : Ink);
    return img;
}

// Sizes are in pixels, so the screen's resolution has no say in how large the text comes out.
// Hinting is turned down to keep the letter shapes from being fitted to the pixel grid, which
// matters most where AppIcon scales the painter.
QFont CjkFont(int pixels, bool bold = false) {
    QFont f(Cjk);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The folder has to exist already, as saving does not create it. A false result stops the chain of
// saves in main and becomes its exit status.
bool Save(const QImage& img, const QString& path) {
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Draws a diamond as tall as twice the radius and 0.8 of that in width, with a V sized to fit:
// radius 48 gives letters of int(43.2) = 43 pixels. The outline is 3 units wide at any radius, so
// a small emblem looks heavier. The painter's brush, pen and font are left changed, and a caller
// that draws on must set its own.
void Emblem(QPainter& p, QPointF centre, qreal radius) {
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, QColor(255, 214, 130));
    glow.setColorAt(0.55, Ember);
    glow.setColorAt(1, QColor(60, 24, 12));
    p.setBrush(glow);
    p.setPen(QPen(Gold, 3));
    QPainterPath diamond;
    diamond.moveTo(centre.x(), centre.y() - radius);
    diamond.lineTo(centre.x() + radius * 0.8, centre.y());
    diamond.lineTo(centre.x(), centre.y() + radius);
    diamond.lineTo(centre.x() - radius * 0.8, centre.y());
    diamond.closeSubpath();
    p.drawPath(diamond);
    p.setPen(QPen(Parchment, 2));
    p.setFont(CjkFont(int(radius * 0.9), true));
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2),
               Qt::AlignCenter, QStringLiteral("V"));
}

// The size is part of the contract: the Windows test finds the launcher by a window of 1127 by 621
// and then compares the screen with this picture pixel by pixel, taking pure black as cut away.
QImage LauncherBackground() {
    QImage img(1127, 621, QImage::Format_ARGB32);
    img.fill(Qt::black); // the colour key: outside the shapes the desktop shows through
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath body;
    body.addRoundedRect(QRectF(20, 120, 1090, 498), 18, 18);
    QPainterPath crest; // the logo plate rises above the window's top edge
    crest.addRoundedRect(QRectF(60, 18, 380, 150), 22, 22);
    // United into one outline, the two plates get a single gold border. Drawn one by one, their
    // borders would cross inside the 48 rows, 120 to 168, where they overlap.
    const QPainterPath shape = body.united(crest);

    QLinearGradient fill(0, 0, 0, 621);
    fill.setColorAt(0, QColor(58, 30, 18));
    fill.setColorAt(0.5, QColor(34, 18, 12));
    fill.setColorAt(1, QColor(20, 12, 8));
    // The fill goes down before the outline, whose 3-pixel pen straddles the edge and would
    // otherwise lose its inner half.
    p.fillPath(shape, fill);
    p.setPen(QPen(Gold, 3));
    p.drawPath(shape);

    // Soft ember light behind the title.
    QRadialGradient light(QPointF(250, 330), 260);
    light.setColorAt(0, QColor(196, 92, 38, 120));
    light.setColorAt(1, QColor(196, 92, 38, 0));
    // Filling the shape, not the whole image, keeps the light off the black around it. The circle
    // reaches to x = 250 - 260 = -10, past the body's left edge at 20, and any tint there would
    // turn key pixels into visible ones.
    p.fillPath(shape, light);

    // Centred on the crest, which runs from y = 18 to 168 with its middle at 93. The diamond ends
    // at x = 130 + 38.4, short of the title that begins at 190.
    Emblem(p, QPointF(130, 93), 48);
    p.setPen(Parchment);
    p.setFont(CjkFont(58, true));
    p.drawText(QRectF(190, 40, 240, 100), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Varnel"));

    p.setPen(Gold);
    p.setFont(CjkFont(44, true));
    p.drawText(QRectF(40, 230, 430, 70), Qt::AlignCenter, QStringLiteral("幻境远征"));
    p.setPen(Parchment);
    p.setFont(CjkFont(18));
    p.drawText(QRectF(40, 300, 430, 40), Qt::AlignCenter, QStringLiteral("一个窗口，一段旅程"));
    p.setFont(CjkFont(14));
    p.setPen(QColor(200, 170, 130));
    p.drawText(QRectF(40, 360, 430, 120), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("选择服务器，点击进入游戏。\n关闭启动器不会影响已打开的游戏。"));

    // The frame around the browser's rectangle.
    p.setPen(QPen(Gold, 2));
    p.setBrush(QColor(24, 14, 9));
    p.drawRoundedRect(QRectF(480, 189, 617, 377), 8, 8);

    // Title strip above the browser, beside the window buttons.
    p.setPen(Parchment);
    p.setFont(CjkFont(16, true));
    p.drawText(QRectF(490, 140, 400, 40), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("服务器列表"));
    return img;
}

QImage Decoration() {
    QImage img = Canvas(339, 37, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(200, 170, 130));
    p.setFont(CjkFont(11));
    p.drawText(QRectF(0, 0, 339, 37), Qt::AlignCenter,
               QStringLiteral("抵制不良游戏，拒绝盗版游戏。适度游戏益脑，沉迷游戏伤身。"));
    return img;
}

// The pressed picture has a darker gradient and its label one pixel lower, so swapping the two
// looks like a push. Both have the same size, and the plate itself does not move.
QImage LinkButton(const QString& label, bool pressed) {
    QImage img = Canvas(128, 35, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 35);
    g.setColorAt(0, pressed ? QColor(120, 50, 20) : QColor(170, 80, 36));
    g.setColorAt(1, pressed ? QColor(80, 32, 14) : QColor(110, 46, 20));
    p.setBrush(g);
    p.setPen(QPen(Gold, 1.5));
    p.drawRoundedRect(QRectF(1, 1, 126, 33), 6, 6);
    p.setPen(Parchment);
    p.setFont(CjkFont(15, true));
    p.drawText(QRectF(0, pressed ? 1 : 0, 128, 35), Qt::AlignCenter, label);
    return img;
}

// The circle takes its diameter from the width alone: at 31 by 33 it is 27 across, from (2, 3) to
// (29, 30). Its outline reaches down to y = w, so h must be at least w or the bottom is cut off.
QImage RoundGlyph(int w, int h, bool cross) {
    QImage img = Canvas(w, h, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 40, 20));
    p.setPen(QPen(Gold, 2));
    p.drawEllipse(QRectF(2, 3, w - 4, w - 4));
    p.setPen(QPen(Parchment, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The circle's own centre, which is not the image's: for 31 by 33 it is (15.5, 16.5).
    const QPointF c(w / 2.0, 3 + (w - 4) / 2.0);
    if (cross) {
        p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
        p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
    } else {
        p.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
    }
    return img;
}

QImage Pill(int w, int h, const QString& label) {
    QImage img = Canvas(w, h, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(70, 34, 18, 230));
    p.setPen(QPen(Gold, 1));
    // The half-pixel inset puts the one-pixel outline exactly on the outermost pixels instead of
    // smearing it over two. A radius of h / 2 is slightly more than half the inset height, so the
    // ends come out fully round.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0, h / 2.0);
    p.setPen(Parchment);
    p.setFont(CjkFont(12));
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, label);
    return img;
}

// A strip of the game window's title bar: a dark gradient above a thin gold line.
QImage TitleStrip(int width, QColor top, QColor bottom) {
    QImage img = Canvas(width, 45, false);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 45);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(226, 184, 96, 160), 1));
    // Row 44 is the last of the 45. With antialiasing left off, the line fills that row alone and
    // stays sharp.
    p.drawLine(0, 44, width, 44);
    return img;
}

QImage TitleLogo() {
    QImage img = Canvas(101, 45, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Parchment);
    p.setFont(CjkFont(26, true));
    // Centring in 43 of the 45 rows lifts the word by one pixel, away from the bottom edge.
    p.drawText(QRectF(0, 0, 101, 43), Qt::AlignCenter, QStringLiteral("Varnel"));
    return img;
}

QImage TitleDecoration() {
    QImage img = Canvas(110, 45, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Emblem(p, QPointF(36, 22), 17);
    return img;
}

// The states of a button's picture. The table in main pairs each with a file suffix, and
// TitleButton and CircleClose treat whatever is neither Normal nor Over as Down, so a new state
// needs a change in all three places.
enum class Look { Normal, Over, Down };

// A title-bar button: a glyph or a label on a plate that lights up under the pointer.
QImage TitleButton(int w, int h, Look look, const std::function<void(QPainter&, QRectF)>& glyph) {
    QImage img = Canvas(w, h, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (look != Look::Normal) {
        p.setPen(Qt::NoPen);
        p.setBrush(look == Look::Over ? QColor(170, 80, 36, 200) : QColor(110, 46, 20, 230));
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    }
    // The glyph gets the whole button as its rectangle, moved down a pixel when pressed. The
    // painter arrives with the plate's brush and no pen if a plate was drawn, so each glyph sets
    // what it depends on.
    glyph(p, QRectF(0, look == Look::Down ? 1 : 0, w, h));
    return img;
}

// With an arrow the label is centred in what remains after 16 pixels are set aside on the right.
// On the 81-pixel hide button the text gets 0 to 65 and the arrow, which points down, is centred
// at 69.
void LabelGlyph(QPainter& p, QRectF r, const QString& label, bool arrow) {
    p.setPen(Parchment);
    p.setFont(CjkFont(13, true));
    QRectF text = r;
    if (arrow)
        text.setRight(r.right() - 16);
    p.drawText(text, Qt::AlignCenter, label);
    if (arrow) {
        const QPointF c(r.right() - 12, r.center().y());
        QPainterPath a;
        a.moveTo(c + QPointF(-5, -3));
        a.lineTo(c + QPointF(5, -3));
        a.lineTo(c + QPointF(0, 4));
        a.closeSubpath();
        p.fillPath(a, Gold);
    }
}

// Drawn from the rectangle's centre at a fixed size, so it serves both the title bar's button and
// CircleClose, and moves along when the caller shifts the rectangle for the pressed look.
void CloseGlyph(QPainter& p, QRectF r) {
    p.setPen(QPen(Parchment, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
    p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
}

void MaximiseGlyph(QPainter& p, QRectF r) {
    p.setPen(QPen(Parchment, 1.6));
    // Without this the frame would be filled with the plate's colour in the Over and Down looks,
    // because TitleButton leaves that brush set.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r.center() - QPointF(6, 5), QSizeF(12, 10)));
}

void MinimiseGlyph(QPainter& p, QRectF r) {
    p.setPen(QPen(Parchment, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.center() + QPointF(-6, 4), r.center() + QPointF(6, 4));
}

// The countdown window: everything it draws stays off pure blue, its see-through colour.
QImage Banner() {
    QImage img = Canvas(280, 66, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 22, 13, 235));
    p.setPen(QPen(Gold, 2));
    p.drawRoundedRect(QRectF(1, 1, 278, 64), 10, 10);
    p.setPen(Parchment);
    p.setFont(CjkFont(17, true));
    // The text keeps to rows 4 to 38, which leaves the lower part of the plate bare.
    p.drawText(QRectF(0, 4, 280, 34), Qt::AlignCenter, QStringLiteral("下次进入游戏，请点这里！"));
    return img;
}

QImage Arrow(int w, int h, bool up, bool left) {
    QImage img = Canvas(w, h, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // An arrow from the image's centre out to the corner it names.
    const QPointF tip(left ? 4 : w - 4, up ? 4 : h - 4);
    // The tail lies 8 pixels inside the opposite corner. For 73 by 57 pointing up and left, the
    // line runs from (65, 49) to (4, 4). Both sides must be well over 12 pixels, where tip and
    // tail would meet and leave no direction to compute.
    const QPointF tail(left ? w - 8 : 8, up ? h - 8 : 8);
    p.setPen(QPen(Gold, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(tail, tip);
    // The unit vector from tail to tip, and below it the one at right angles. The head is built
    // from these two, so it keeps its size, 16 pixels long and 18 wide, whatever slope the image's
    // proportions give the line.
    const QPointF dir = (tip - tail) / std::hypot(tip.x() - tail.x(), tip.y() - tail.y());
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(tip + dir * 2);
    head.lineTo(tip - dir * 14 + normal * 9);
    head.lineTo(tip - dir * 14 - normal * 9);
    head.closeSubpath();
    p.fillPath(head, Gold);
    return img;
}

QImage CircleClose(Look look) {
    QImage img = Canvas(35, 34, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(look == Look::Normal ? QColor(150, 60, 30)
               : look == Look::Over ? QColor(196, 92, 38)
                                    : QColor(110, 40, 20));
    p.setPen(QPen(Gold, 2));
    p.drawEllipse(QRectF(2, 2, 30, 30));
    // The cross is given the circle's own box, not the image's, as the circle sits slightly off
    // the middle of the 35 by 34 canvas. Pressed, only the cross moves down.
    CloseGlyph(p, QRectF(2, look == Look::Down ? 3 : 2, 30, 30));
    return img;
}

// The program's icon, drawn on a 48-pixel grid and scaled to `size`.
QImage AppIcon(int size = 48) {
    QImage img = Canvas(size, size, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything scales together, the outline included: at 16 pixels the factor is 1/3, so the
    // 3-unit outline becomes one pixel and the radius of 22 about 7.3.
    p.scale(size / 48.0, size / 48.0);
    Emblem(p, QPointF(24, 24), 22);
    return img;
}

// The icon at each size that menus, panels and file managers ask the icon theme for, in the
// theme's own layout: <size>x<size>/apps/<name>.png.
bool SaveThemeIcons(const QDir& theme, const QString& name) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // The one argument replaces both marks, so 16 gives 16x16/apps. The folder is created when
        // absent, and an existing one counts as success.
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!theme.mkpath(folder) ||
            !Save(AppIcon(size), theme.filePath(folder + QLatin1Char('/') + name + ".png")))
            return false;
    }
    return true;
}

// `value` in `bytes` bytes, little-endian, as the icon file's fields are.
void Put(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An image as an icon file holds it below 256 pixels: a 32-bit bottom-up bitmap whose height
// counts the transparency mask after it twice; the mask is left clear, the alpha channel decides.
QByteArray Bitmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32); // B, G, R, A in memory
    const int w = argb.width(), h = argb.height();
    // The mask has one bit a pixel, with each row padded to a multiple of 4 bytes: 16 pixels take
    // 4 bytes, and 48 pixels take 79 / 32 = 2 groups, or 8 bytes.
    const int maskRow = (w + 31) / 32 * 4;
    QByteArray out;
    Put(out, 40, 4); // the header's size
    Put(out, static_cast<quint32>(w), 4);
    Put(out, static_cast<quint32>(2 * h), 4);
    Put(out, 1, 2);  // planes
    Put(out, 32, 2); // bits a pixel
    Put(out, 0, 4);  // not compressed
    // The bytes of the pixels and the mask without the header: at 16 pixels 1024 + 64 = 1088,
    // which makes the whole entry 1128 bytes long.
    Put(out, static_cast<quint32>(w * h * 4 + maskRow * h), 4);
    Put(out, 0, 4 * 4); // resolution and palette: none
    for (int y = h - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(argb.constScanLine(y)), w * 4);
    out.append(QByteArray(maskRow * h, '\0'));
    return out;
}

// The Windows icon file: the program's icon at each size, 32 bits a pixel; 256 pixels as PNG,
// as Windows keeps its largest icons.
bool SaveWindowsIcon(const QString& path) {
    // The images are held back until the directory is complete, because the directory comes first
    // in the file and has to state each image's length and position.
    QList<QByteArray> images;
    QByteArray directory;
    const int sizes[] = {16, 32, 48, 256};
    Put(directory, 0, 2);
    Put(directory, 1, 2); // an icon, not a cursor
    Put(directory, static_cast<quint32>(std::size(sizes)), 2);
    // The first image begins right after the 6-byte header and four entries of 16 bytes, at 70.
    // The 16-pixel image is 1128 bytes, so the next begins at 1198. The entry size and the fields
    // written in the loop must stay in step.
    auto offset = static_cast<quint32>(6 + 16 * std::size(sizes));
    for (const int size : sizes) {
        QByteArray image;
        if (size < 256) {
            image = Bitmap(AppIcon(size));
        } else {
            QBuffer png(&image);
            png.open(QIODevice::WriteOnly);
            AppIcon(size).save(&png, "PNG");
        }
        Put(directory, static_cast<quint32>(size % 256), 1); // 0 stands for 256
        Put(directory, static_cast<quint32>(size % 256), 1);
        Put(directory, 0, 2); // no palette
        Put(directory, 1, 2); // planes
        Put(directory, 32, 2);
        Put(directory, static_cast<quint32>(image.size()), 4);
        Put(directory, offset, 4);
        offset += static_cast<quint32>(image.size());
        images.append(image);
    }
    QFile file(path);
    // After the loop the offset has moved past the last image and so equals the length of the
    // whole file, which makes a short write show up as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(directory + images.join()) != offset) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which chooses its platform as it is constructed.
    // With this one the tool can draw text on a machine that has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after the application object has taken out the options that Qt itself understands,
    // so those do not upset the count.
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: varnel-artwork <assets folder> <icon theme folder> <icon name>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // Creates the assets folder as well if it is absent, which the icon files saved directly in it
    // rely on. Failure is not looked at here, since the first save into the folder then reports
    // it.
    root.mkpath(QStringLiteral("launcher"));
    const auto at = [&](const char* name) { return root.filePath(QString::fromUtf8(name)); };
    // The saves run in order and stop at the first that fails, so later pictures are neither drawn
    // nor written, while those already written stay.
    bool ok = Save(LauncherBackground(), at("launcher/background.png")) &&
              Save(Decoration(), at("launcher/decoration.png")) &&
              Save(RoundGlyph(31, 33, true), at("launcher/close.png")) &&
              Save(RoundGlyph(31, 33, false), at("launcher/minimize.png")) &&
              Save(Pill(88, 21, QStringLiteral("清除缓存")), at("launcher/clearcache.png")) &&
              Save(AppIcon(), at("varnel.png")) && SaveWindowsIcon(at("varnel.ico"));
    root.mkpath(QStringLiteral("game"));
    root.mkpath(QStringLiteral("closetip"));
    ok = ok &&
         Save(TitleStrip(1500, QColor(62, 34, 20), QColor(28, 15, 9)), at("game/titlebar.png")) &&
         Save(TitleStrip(420, QColor(40, 22, 13), QColor(20, 11, 7)), at("game/buttonstrip.png")) &&
         Save(TitleLogo(), at("game/logo.png")) &&
         Save(TitleDecoration(), at("game/decoration.png")) &&
         Save(Banner(), at("closetip/banner.png")) &&
         Save(Arrow(73, 57, true, true), at("closetip/arrow_up_left.png")) &&
         Save(Arrow(51, 57, true, false), at("closetip/arrow_up_right.png")) &&
         Save(Arrow(66, 41, false, false), at("closetip/arrow_down_right.png")) &&
         Save(Arrow(73, 57, false, true), at("closetip/arrow_down_left.png"));
    // One title-bar button: the first part of its file name, its size, and what to draw on it. The
    // function type takes the plain glyph functions as well as the small lambdas that bind a
    // label.
    struct Button {
        const char* name;
        int w, h;
        std::function<void(QPainter&, QRectF)> glyph;
    };
    const Button buttons[] = {
        {"close", 57, 24, CloseGlyph},
        {"maximise", 29, 24, MaximiseGlyph},
        {"minimise", 29, 24, MinimiseGlyph},
        {"hide", 81, 24,
         [](QPainter& p, QRectF r) { LabelGlyph(p, r, QStringLiteral("隐藏"), true); }},
        {"refresh", 81, 24,
         [](QPainter& p, QRectF r) { LabelGlyph(p, r, QStringLiteral("刷新(F5)"), false); }},
        {"server", 81, 24,
         [](QPainter& p, QRectF r) { LabelGlyph(p, r, QStringLiteral("换服(F9)"), false); }},
    };
    const std::pair<Look, const char*> looks[] = {
        {Look::Normal, "normal"}, {Look::Over, "over"}, {Look::Down, "down"}};
    // Writes each button in each look, for example game/close_over.png. After a failure the loops
    // still run to their end, but nothing more is drawn or saved.
    for (const Button& b : buttons)
        for (const auto& [look, suffix] : looks)
            ok = ok && Save(TitleButton(b.w, b.h, look, b.glyph),
                            root.filePath(QStringLiteral("game/%1_%2.png")
                                              .arg(QLatin1String(b.name), QLatin1String(suffix))));
    for (const auto& [look, suffix] : looks)
        ok =
            ok &&
            Save(CircleClose(look),
                 root.filePath(QStringLiteral("closetip/close_%1.png").arg(QLatin1String(suffix))));
    // The order matters: the position gives the file number, so the first label becomes link1.png
    // and link1_down.png.
    const QString links[] = {QStringLiteral("官方网站"), QStringLiteral("游戏论坛"),
                             QStringLiteral("充值中心"), QStringLiteral("客服中心")};
    // The body assigns to ok instead of adding to it, so the test in the loop's condition is what
    // keeps an earlier failure from being overwritten by a later success.
    for (int i = 0; ok && i < 4; ++i) {
        const QString base = QStringLiteral("launcher/link%1").arg(i + 1);
        ok = Save(LinkButton(links[i], false), root.filePath(base + QStringLiteral(".png"))) &&
             Save(LinkButton(links[i], true), root.filePath(base + QStringLiteral("_down.png")));
    }
    ok = ok &&
         SaveThemeIcons(QDir(QString::fromLocal8Bit(argv[2])), QString::fromLocal8Bit(argv[3]));
    return ok ? 0 : 1;
}
