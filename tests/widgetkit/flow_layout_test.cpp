#include "widgetkit/FlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

QWidget* fixedBox(QWidget* parent, int w, int h)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(w, h);
    return box;
}

// Items of 100x20, 100x30, then the row's stretch, 80x20 and 60x20, 10 px apart.
struct FlowCase {
    const char* name;
    int width;
    std::vector<QPoint> places;
};

class FlowPlaces : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowPlaces, WrapsAndGivesTheFreeRoomToTheStretch)
{
    const FlowCase& c = GetParam();
    QWidget host;
    auto* flow = new FlowLayout(&host, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<QWidget*> items{fixedBox(&host, 100, 20), fixedBox(&host, 100, 30)};
    for (QWidget* item : items)
        flow->addWidget(item);
    flow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const QList<QWidget*> after{fixedBox(&host, 80, 20), fixedBox(&host, 60, 20)};
    for (QWidget* item : after)
        flow->addWidget(item);
    flow->setGeometry(QRect(0, 0, c.width, flow->heightForWidth(c.width)));
    const QList<QWidget*> all = items + after;
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->pos(), c.places[i]) << "item " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FlowPlaces,
    ::testing::Values(
        // One line: what follows the stretch stands at the right edge; lower items centred.
        FlowCase{"OneLine", 500, {{0, 5}, {110, 0}, {350, 5}, {440, 5}}},
        // The line is full: nothing to give; the last item goes on a line of its own.
        FlowCase{"FullLine", 300, {{0, 5}, {110, 0}, {220, 5}, {0, 40}}},
        // The stretch starts a line: that line stays at the left.
        FlowCase{"StretchStartsALine", 250, {{0, 5}, {110, 0}, {0, 40}, {90, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A form's row turned into a flow in its place: the groups stay side by side, the row's
// own spacers go, and the stretch stands where it was asked for.
TEST(FlowLayoutRow, TakesTheRowsPlaceWithItsGroups)
{
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    auto* above = new QLabel(QStringLiteral("above"), &form);
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(QStringLiteral("Name"), &form);
    auto* field = new QLabel(QStringLiteral("Field"), &form);
    auto* last = new QLabel(QStringLiteral("Last"), &form);
    row->setSpacing(7);
    row->addWidget(name);
    row->addWidget(field);
    row->addStretch();
    row->addWidget(last);
    column->addWidget(above);
    column->addLayout(row);

    FlowLayout* flow = FlowLayout::replaceRow(row, {{name, field}, {last}}, 1);

    EXPECT_EQ(column->indexOf(flow), 1);
    EXPECT_EQ(flow->spacing(), 7);
    ASSERT_EQ(flow->count(), 3) << "the pair, the stretch and the last widget";
    EXPECT_EQ(name->parentWidget(), field->parentWidget());
    EXPECT_EQ(flow->itemAt(0)->widget(), name->parentWidget());
    EXPECT_NE(flow->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(flow->itemAt(2)->widget(), last);
    form.resize(400, 100);
    form.show();
    EXPECT_EQ(name->y(), field->y());
    EXPECT_LT(name->x(), field->x());
}

} // namespace
