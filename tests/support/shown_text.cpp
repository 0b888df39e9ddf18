/*
 * Pairs each text in a widget tree with the characters a user would read of it. shownTexts walks
 * root and its visible descendants, addWidgetTexts picks the texts by widget kind, and rendered
 * turns markup into plain text through a QTextDocument.
 */
#include "support/shown_text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace testsupport {

namespace {

QString rendered(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

QString describe(const QWidget* widget, const char* which)
{
    // For example, this gives "QLabel status text" for a label named status.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), QLatin1String(which));
}

QString shownLabelText(const QLabel* label)
{
    switch (label->textFormat()) {
    case Qt::PlainText:
        return label->text();
    case Qt::RichText:
        return rendered(label->text());
    case Qt::MarkdownText: {
        QTextDocument document;
        document.setMarkdown(label->text());
        return document.toPlainText();
    }
    // For Qt::AutoText, the text is rendered only when Qt::mightBeRichText takes it for rich text.
    default:
        return Qt::mightBeRichText(label->text()) ? rendered(label->text()) : label->text();
    }
}

void addWidgetTexts(const QWidget* widget, std::vector<ShownText>& out)
{
    if (!widget->toolTip().isEmpty())
        out.push_back({describe(widget, "tool tip"), widget->toolTip(), shownToolTip(widget->toolTip())});
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        out.push_back({describe(widget, "text"), label->text(), shownLabelText(label)});
    } else if (auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        const QString text = edit->toPlainText();
        out.push_back({describe(widget, "document"), text, text});
    } else if (auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            const QString tip = index.data(Qt::ToolTipRole).toString();
            out.push_back({describe(widget, "row"), text, text});
            if (!tip.isEmpty())
                out.push_back({describe(widget, "row tool tip"), tip, shownToolTip(tip)});
        }
    } else if (!qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QLineEdit*>(widget)) {
        const QString text = widget->property("text").toString();
        if (!text.isEmpty())
            out.push_back({describe(widget, "text"), text, text});
    }
}

} // namespace

QString shownToolTip(const QString& toolTip)
{
    // Zero-width spaces are break opportunities, never seen.
    return Qt::mightBeRichText(toolTip) ? rendered(toolTip).remove(QChar(0x200B)) : toolTip;
}

std::vector<ShownText> shownTexts(const QWidget* root)
{
    std::vector<ShownText> out;
    // isVisible is false below any hidden ancestor, so the walk over all descendants from
    // findChildren skips whole hidden subtrees.
    if (!root->isVisible())
        return out;
    addWidgetTexts(root, out);
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisible())
            addWidgetTexts(widget, out);
    }
    return out;
}

} // namespace testsupport
