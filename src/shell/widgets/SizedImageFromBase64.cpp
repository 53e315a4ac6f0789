/*
 * Decodes Base64 text into a picture and stacks it over an optional caption, all within the
 * constructor. Text that fails to decode leaves the picture label empty, while the caption is
 * still added.
 */
#include "SizedImageFromBase64.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace brenlow {

SizedImageFromBase64::SizedImageFromBase64(const QString &base64, const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->setSizeConstraint(QLayout::SetMinimumSize);

    QPixmap image;
    // With this option a malformed text yields an empty array instead of a partial decode, so the
    // test below catches it.
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    m_hasImage = !bytes.isEmpty() && image.loadFromData(bytes);
    auto *picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    // The longer side becomes 150: 300 × 200 turns into 150 × 100, and a small 60 × 30 grows to
    // 150 × 75.
    if (m_hasImage)
        picture->setPixmap(image.scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    column->addWidget(picture, 0, Qt::AlignHCenter);

    if (!caption.isEmpty()) {
        auto *box = new QLabel(caption, this);
        box->setAlignment(Qt::AlignCenter);
        box->setWordWrap(true);
        box->setMaximumWidth(150);
        box->setStyleSheet(QStringLiteral(
            "background: white; color: black; border: 1px solid white; border-radius: 4px; font-size: 18px;"));
        column->addWidget(box, 0, Qt::AlignHCenter);
    }
}

} // namespace brenlow
