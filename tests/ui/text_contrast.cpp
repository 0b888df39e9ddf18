/*
 * Measures how much a window's texts stand out from the pixels right under them, by rendering the
 * window with a text and again with that text removed. textsOf gathers one TextSample for each
 * visible text, and each sample carries lambdas that blank its text and put it back. measure
 * renders, hides, renders again and restores, then inkContrast takes the highest WCAG ratio of any
 * changed pixel within the sample's area. hide and restore must come in pairs before the next
 * sample is measured, or the later renders lose texts.
 */
#include "text_contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace textcontrast {

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    // Converts an sRGB channel to linear light: 255 gives 1.0, and 10 (0.039, which is below the
    // threshold) gives 0.039 / 12.92 ≈ 0.003.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb)
{
    // The weights sum to 1, so white gives 1.0 and black gives 0.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

QString describe(const QWidget* widget, const QString& text)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text, widget->objectName());
}

// Whether the widget and every ancestor up to the window are shown.
bool showsIn(const QWidget* widget, const QWidget* window)
{
    // isVisibleTo also catches hidden ancestors; zero-sized widgets are skipped because they have
    // no pixels to compare.
    return widget->isVisibleTo(window) && widget->width() > 0 && widget->height() > 0;
}

QRect areaIn(const QWidget* widget, const QWidget* window)
{
    // Clipped to the window, so the result may be empty for a widget lying outside it.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()) & window->rect();
}

// One sample per row: a selected or hovered row is drawn on a background of its own.
std::vector<TextSample> rowTexts(QAbstractItemView* view, const QWidget* window)
{
    std::vector<TextSample> samples;
    QAbstractItemModel* model = view->model();
    for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
        // A persistent index keeps the lambdas on the same row even if rows move before measuring.
        const QPersistentModelIndex index = model->index(row, 0, view->rootIndex());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect rect = view->visualRect(index) & view->viewport()->rect();
        if (text.isEmpty() || rect.isEmpty())
            continue;
        const QRect area(view->viewport()->mapTo(window, rect.topLeft()), rect.size());
        // A model whose setData refuses the change draws the row unchanged, so that row measures
        // 0.
        samples.push_back({describe(view, text), area & window->rect(),
                           [model, index] { model->setData(index, QString(), Qt::DisplayRole); },
                           [model, index, text] { model->setData(index, text, Qt::DisplayRole); }});
    }
    return samples;
}

} // namespace

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // A symmetric ratio: black against white gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double inkContrast(const QImage& withText, const QImage& without, const QRect& area)
{
    double best = 0;
    // Intersected with both images so that pixel() never reads outside them.
    const QRect inside = area & withText.rect() & without.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb ink = withText.pixel(x, y);
            const QRgb ground = without.pixel(x, y);
            // Only changed pixels count, and the maximum is kept, so lighter anti-aliased edges do
            // not lower the result.
            if (ink != ground)
                best = std::max(best, contrast(ink, ground));
        }
    }
    return best;
}

std::vector<TextSample> textsOf(QWidget* window)
{
    std::vector<TextSample> samples;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!showsIn(widget, window))
            continue;
        const QRect area = areaIn(widget, window);
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            const QString text = label->text();
            samples.push_back({describe(label, text), area, [label] { label->setText(QString()); },
                               [label, text] { label->setText(text); }});
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
            const QString text = button->text();
            samples.push_back({describe(button, text), area, [button] { button->setText(QString()); },
                               [button, text] { button->setText(text); }});
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            const QString text = edit->text();
            const QString placeholder = edit->placeholderText();
            // A line edit draws its placeholder only while its text is empty, which is why the
            // placeholder names the sample in that case.
            if (text.isEmpty() && placeholder.isEmpty())
                continue;
            samples.push_back({describe(edit, text.isEmpty() ? placeholder : text), area,
                               [edit] { edit->setText(QString()); edit->setPlaceholderText(QString()); },
                               [edit, text, placeholder] { edit->setText(text); edit->setPlaceholderText(placeholder); }});
        } else if (auto* box = qobject_cast<QComboBox*>(widget); box && !box->currentText().isEmpty()) {
            const QString text = box->currentText();
            // The index is captured now; hide and restore rewrite that item's text.
            const int current = box->currentIndex();
            samples.push_back({describe(box, text), area, [box, current] { box->setItemText(current, QString()); },
                               [box, current, text] { box->setItemText(current, text); }});
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            for (TextSample& sample : rowTexts(view, window))
                samples.push_back(std::move(sample));
        }
    }
    return samples;
}

QImage render(QWidget* window)
{
    // Converted to RGB32 so that every pixel is opaque, as contrast assumes.
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

double measure(QWidget* window, const TextSample& sample)
{
    const QImage withText = render(window);
    sample.hide();
    const QImage without = render(window);
    // Restored before returning, so the next sample renders the window whole.
    sample.restore();
    return inkContrast(withText, without, sample.area);
}

} // namespace textcontrast
