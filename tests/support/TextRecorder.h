#pragma once
// The texts a widget really draws: the widget renders itself onto a device that
// keeps each run of text the painter hands to it, exactly as painted (an
// ellipsis that cut a text short included), with the place it was drawn at.

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <vector>

namespace brenlow::test {

class TextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        QPointF at;
        QFont font; // the font the run was drawn in
        // The painter's clip when the run was drawn, in the same coordinates as
        // `at`; null when the painter did not clip.
        QRectF clip = {};
    };

    explicit TextRecorder(QSize size) : m_engine(this), m_size(size) {}

    // The texts widget draws, in its own coordinates (without its children:
    // flags without DrawChildren).
    static std::vector<Run> textsOf(QWidget *widget, QWidget::RenderFlags flags = QWidget::DrawChildren)
    {
        TextRecorder recorder(widget->size());
        widget->render(&recorder, QPoint(), QRegion(), flags);
        return recorder.m_runs;
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder *owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            QRectF clip;
            if (painter() && painter()->hasClipping())
                clip = m_transform.mapRect(painter()->clipBoundingRect());
            m_owner->m_runs.push_back({item.text(), m_transform.map(p), item.font(), clip});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *m_owner;
        QTransform m_transform;
    };

    mutable Engine m_engine;
    QSize m_size;
    std::vector<Run> m_runs;
};

} // namespace brenlow::test
