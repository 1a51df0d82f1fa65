// Draws the application icon (the picture of sondrel.svg) into sondrel-<size>.png.
//
// Not part of the build: the PNGs are kept in the repository. To draw them again:
//   g++ -std=c++20 -fPIC paint_icon.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/paint_icon
//   QT_QPA_PLATFORM=offscreen /tmp/paint_icon res/
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

void Paint(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#1d3557"));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);

    QPainterPath wave(QPointF(28, 92));
    wave.cubicTo(52, 40, 76, 40, 100, 92);
    wave.cubicTo(124, 144, 148, 144, 172, 92);
    wave.cubicTo(196, 40, 220, 40, 228, 70);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor("#7bd389"), 14, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(wave);

    QPainterPath shell;
    shell.moveTo(44, 140);
    shell.lineTo(212, 140);
    shell.lineTo(192, 212);
    shell.lineTo(64, 212);
    shell.closeSubpath();
    painter.setPen(QPen(QColor("#8d99ae"), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor("#d9dde3"));
    painter.drawPath(shell);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#1d3557"));
    for (const double x : {78.0, 103.0, 128.0, 153.0, 178.0})
        painter.drawEllipse(QPointF(x, 162), 9, 9);
    for (const double x : {90.0, 115.0, 141.0, 166.0}) painter.drawEllipse(QPointF(x, 190), 9, 9);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    for (const int size : {16, 32, 48, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(size / 256.0, size / 256.0);
        Paint(painter);
        painter.end();
        if (!image.save(QString("%1/sondrel-%2.png").arg(directory).arg(size))) return 1;
    }
    return 0;
}
