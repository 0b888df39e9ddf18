/*
 * Builds a dimmed overlay with a centred spinner and label, sized to its parent and kept at that
 * size by filtering the parent's resize events; the static show creates, fills and shows one and
 * hands its ownership to the caller.
 */
#include "ui/loading/LoadingWidget2.h"

#include <QLabel>
#include <QResizeEvent>
#include <QSvgWidget>
#include <QVBoxLayout>

LoadingWidget2::LoadingWidget2(QWidget* parent)
    : QFrame(q_check_ptr(parent)), label(new QLabel(tr("加载中"), this))
{
    setObjectName(QStringLiteral("LoadingWidget2"));
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setStyleSheet(QStringLiteral("LoadingWidget2 { background-color: rgba(0, 0, 0, 0.3);}"));
    // What lies under the layer stays in sight, dimmed.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* inner = new QWidget(this);
    auto* innerLayout = new QVBoxLayout(inner);
    auto* spinner = new QSvgWidget(QStringLiteral(":/loading.svg"), inner);
    spinner->setFixedSize(50, 50);
    innerLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    // The label, made with this as parent, moves into the inner widget so the layout centres it
    // under the spinner.
    label->setParent(inner);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    innerLayout->addWidget(label, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    resize(parent->size());
    parent->installEventFilter(this);
}

bool LoadingWidget2::eventFilter(QObject* watched, QEvent* event)
{
    // The event still goes on to the parent; only the overlay's size follows it.
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent*>(event)->size());
    return QFrame::eventFilter(watched, event);
}

std::unique_ptr<LoadingWidget2> LoadingWidget2::show(QWidget* parent, const QString& text)
{
    auto overlay = std::make_unique<LoadingWidget2>(parent);
    if (!text.isEmpty())
        overlay->setText(text);
    // The static show hides the inherited one, so the widget's own show is called by its class
    // name.
    overlay->QFrame::show();
    return overlay;
}

void LoadingWidget2::setText(const QString& text)
{
    label->setText(text);
}

QString LoadingWidget2::text() const
{
    return label->text();
}
