#pragma once

#include <QWidget>

namespace brenlow {

// An image given as Base64 text, at most 150 × 150, with an optional caption in
// a white box below it.
class SizedImageFromBase64 : public QWidget {
    Q_OBJECT
public:
    SizedImageFromBase64(const QString &base64, const QString &caption, QWidget *parent = nullptr);

    // False when the text did not decode to an image (nothing is drawn then).
    bool hasImage() const { return m_hasImage; }

private:
    bool m_hasImage = false;
};

} // namespace brenlow
