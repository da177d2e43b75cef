// The grid: coordinates, wrap-around lookups, side neighbours within a grid and
// across four neighbouring grids, edges (apertures), the eight-neighbour test,
// rates, and the 2D box-circle intersection on its boundary.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "collections/Grid2D.h"
#include "collections/Shapes2D.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Log.h"

namespace {

using GridData::Grid2D;
using GridData::GridCell2D;
using Engine::Vector2;

std::string Show(const std::optional<GridCell2D>& c) {
    ENGINE_STRING_CONCAT_WARNINGS_OFF
    return c ? "(" + std::to_string(c->X) + ", " + std::to_string(c->Y) + ")" : "none";
    ENGINE_STRING_CONCAT_WARNINGS_ON
}

Grid2D Full(int cols, int rows) {
    Grid2D g;
    g.Initialize(cols, rows, true);
    return g;
}

TEST(Grid2DTest, InitializeSetsSizesLogsThemAndGeneratesEveryCellInIndexOrder) {
    Engine::ScopedMemoryLog log;
    Grid2D g = Full(4, 3);
    EXPECT_TRUE(log->Contains("[Grid2D.Initialize] col num: 4, row num: 3, cell num: 12"));
    EXPECT_EQ(g.GridCellCount(), 12);
    EXPECT_EQ(g.MaxCellCount(), 12);
    EXPECT_FLOAT_EQ(g.CellFillRate(), 1.0f);
    EXPECT_EQ(g.MaxColIndex(), 3);
    EXPECT_EQ(g.MaxRowIndex(), 2);
    EXPECT_EQ(g.GetGridCoords(5), Engine::Vector2Int(1, 1));
    EXPECT_EQ(g.GetGridCoords(11), Engine::Vector2Int(3, 2));
    std::vector<int> order;
    g.Batch([&](const GridCell2D& c) { order.push_back(g.GetIndex(c)); });
    std::vector<int> expected(12);
    for (int i = 0; i < 12; ++i) expected[size_t(i)] = i;
    EXPECT_EQ(order, expected);
    EXPECT_FLOAT_EQ(g.GetRate({1, 1}), 5.0f / 12.0f);
}

TEST(Grid2DTest, AddingTwiceIsRefusedAndRegeneratingAddsNoDuplicates) {
    Engine::ScopedMemoryLog log;
    Grid2D g;
    g.Initialize(3, 2, false);
    EXPECT_EQ(g.GridCellCount(), 0);
    EXPECT_TRUE(g.TryAddGridCell(1, 1));
    EXPECT_FALSE(g.TryAddGridCell(1, 1));
    g.AddGridCell(1, 1);
    EXPECT_TRUE(log->Contains("[Grid2D.AddGridCell] cell (1, 1) is already present"));
    EXPECT_EQ(g.GridCellCount(), 1);
    g.Initialize(3, 2, true);
    EXPECT_EQ(g.GridCellCount(), 6) << "only the missing cells are added";
    EXPECT_EQ(log->Messages(Engine::LogLevel::Error).size(), 2u);
}

// Off the grid, x + y * columns names another cell: (5, 0) and (1, 1) share index 5
// on a 4 x 3 grid. Such coordinates never stand for that other cell.
TEST(Grid2DTest, CoordinatesOffTheGridAreNeverTakenForTheCellOfTheSameIndex) {
    Engine::ScopedMemoryLog log;
    Grid2D g;
    g.Initialize(4, 3, false);
    g.AddGridCell(1, 1);  // index 5
    g.AddGridCell(0, 1);  // index 4
    g.AddGridCell(3, 1);  // index 7
    struct Case {
        int x, y;
        const char* aliases;
    };
    const Case cases[] = {{5, 0, "(1, 1)"}, {4, 0, "(0, 1)"}, {-1, 2, "(3, 1)"}, {1, -1, "nothing"}, {0, 3, "nothing"}};
    for (const auto& c : cases) {
        std::string at = "(";
        at += std::to_string(c.x) + ", " + std::to_string(c.y) + ") index of " + c.aliases;
        EXPECT_FALSE(g.ContainsGridCell(c.x, c.y)) << at;
        EXPECT_FALSE(g.TryAddGridCell(c.x, c.y)) << at;
        EXPECT_EQ(g.AddGridCell(c.x, c.y), (GridCell2D{c.x, c.y})) << at;
        EXPECT_TRUE(log->Contains("[Grid2D.AddGridCell] cell " + Show(GridCell2D{c.x, c.y}) + " lies off the 4 x 3 grid"))
            << at;
        EXPECT_EQ(g.RemoveGridCell(c.x, c.y), (GridCell2D{c.x, c.y})) << at;
        EXPECT_EQ(g.GridCellCount(), 3) << at;
    }
    std::vector<std::string> cells;
    g.Batch([&](const GridCell2D& c) { cells.push_back(Show(c)); });
    EXPECT_EQ(cells, (std::vector<std::string>{"(1, 1)", "(0, 1)", "(3, 1)"}));
    // A grid that was never given a size has no place for any cell.
    Grid2D unsized;
    EXPECT_FALSE(unsized.TryAddGridCell(0, 0));
    EXPECT_EQ(unsized.GridCellCount(), 0);
}

TEST(Grid2DTest, RemovingKeepsTheOrderOfTheOthersAndReturnsTheCellEitherWay) {
    Grid2D g;
    g.Initialize(3, 1, false);
    g.AddGridCell(2, 0);
    g.AddGridCell(0, 0);
    g.AddGridCell(1, 0);
    EXPECT_EQ(g.RemoveGridCell(0, 0), (GridCell2D{0, 0}));
    EXPECT_EQ(g.RemoveGridCell(0, 0), (GridCell2D{0, 0}));  // absent: same value, nothing changes
    std::vector<int> xs;
    g.Batch([&](const GridCell2D& c) { xs.push_back(c.X); });
    EXPECT_EQ(xs, (std::vector<int>{2, 1}));
    EXPECT_FALSE(g.ContainsGridCell(0, 0));
    EXPECT_TRUE(g.ContainsGridCell(GridCell2D{1, 0}));
    g.AddGridCell(0, 0);
    xs.clear();
    g.Batch([&](const GridCell2D& c) { xs.push_back(c.X); });
    EXPECT_EQ(xs, (std::vector<int>{2, 1, 0}));
}

struct LookupCase {
    int x, y;
    bool loop;
    const char* expected;
};

TEST(Grid2DTest, GetGridCellWrapsOnceWithLoopAndRefusesOffGridWithout) {
    Grid2D g = Full(4, 3);
    g.RemoveGridCell(2, 1);
    const LookupCase cases[] = {
        {0, 0, false, "(0, 0)"},   {3, 2, false, "(3, 2)"},   {4, 0, false, "none"},    {-1, 0, false, "none"},
        {0, 3, false, "none"},     {2, 1, false, "none"},     {-1, 0, true, "(3, 0)"},  {4, -1, true, "(0, 2)"},
        {4, 3, true, "(0, 0)"},    {7, 5, true, "(3, 2)"},    {-4, -3, true, "(0, 0)"}, {-5, 0, true, "none"},
        {0, -4, true, "none"},     {6, 4, true, "none"},  // (2, 1) after wrapping, which was removed
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(g.GetGridCell(c.x, c.y, c.loop)), c.expected)
            << "(" << c.x << ", " << c.y << ") loop " << c.loop;
}

TEST(Grid2DTest, IsValidCoordAcceptsAbsentCellsOnTheGridOnly) {
    Grid2D g;
    g.Initialize(2, 2, false);
    GridCell2D out{9, 9};
    EXPECT_TRUE(g.IsValidCoord(1, 1, out));
    EXPECT_EQ(out, (GridCell2D{1, 1}));
    out = {9, 9};
    EXPECT_FALSE(g.IsValidCoord(2, 0, out));
    EXPECT_FALSE(g.IsValidCoord(0, -1, out));
    EXPECT_EQ(out, (GridCell2D{9, 9}));
}

struct NeighbourCase {
    GridCell2D cell;
    const char *top, *right, *bottom, *left;
    int count;
    bool apTop, apRight, apBottom, apLeft;
};

TEST(Grid2DTest, SideNeighboursAndAperturesOfAFullGrid) {
    const Grid2D g = Full(4, 3);
    const NeighbourCase cases[] = {
        {{1, 1}, "(1, 2)", "(2, 1)", "(1, 0)", "(0, 1)", 4, false, false, false, false},
        {{3, 2}, "none", "none", "(3, 1)", "(2, 2)", 2, true, true, false, false},
        {{0, 0}, "(0, 1)", "(1, 0)", "none", "none", 2, false, false, true, true},
        {{3, 0}, "(3, 1)", "none", "none", "(2, 0)", 2, false, true, true, false},
        {{0, 1}, "(0, 2)", "(1, 1)", "(0, 0)", "none", 3, false, false, false, true},
    };
    for (const auto& c : cases) {
        const auto n = g.GetNeighborGridCells(c.cell);
        const std::string at = Show(c.cell);
        EXPECT_EQ(Show(n.Top), c.top) << at;
        EXPECT_EQ(Show(n.Right), c.right) << at;
        EXPECT_EQ(Show(n.Bottom), c.bottom) << at;
        EXPECT_EQ(Show(n.Left), c.left) << at;
        EXPECT_EQ(n.Count(), c.count) << at;
        EXPECT_EQ(g.IsApertureTop(c.cell), c.apTop) << at;
        EXPECT_EQ(g.IsApertureRight(c.cell), c.apRight) << at;
        EXPECT_EQ(g.IsApertureBottom(c.cell), c.apBottom) << at;
        EXPECT_EQ(g.IsApertureLeft(c.cell), c.apLeft) << at;
    }
}

TEST(Grid2DTest, TheTopRightCornerHasThreePresentNeighboursOfItsEight) {
    Grid2D g = Full(4, 3);
    EXPECT_TRUE(g.HasNeighborGridCell({3, 2}));
    // Only (2, 1), (3, 1) and (2, 2) surround the corner; remove them one by one.
    g.RemoveGridCell(2, 1);
    EXPECT_TRUE(g.HasNeighborGridCell({3, 2}));
    g.RemoveGridCell(3, 1);
    EXPECT_TRUE(g.HasNeighborGridCell({3, 2}));
    g.RemoveGridCell(2, 2);
    EXPECT_FALSE(g.HasNeighborGridCell({3, 2}));
    // A diagonal neighbour alone counts.
    Grid2D d;
    d.Initialize(3, 3, false);
    d.AddGridCell(2, 2);
    EXPECT_TRUE(d.HasNeighborGridCell({1, 1}));
    EXPECT_FALSE(d.HasNeighborGridCell({0, 0}));
}

// Five 3 × 2 grids: a centre with one on each side, each with a gap, so a lookup
// shows which grid and which wrapped cell it reached.
TEST(Grid2DTest, NeighboursAcrossFourGridsWrapIntoTheFacingEdge) {
    Grid2D centre = Full(3, 2), top = Full(3, 2), right = Full(3, 2), bottom = Full(3, 2), left = Full(3, 2);
    top.RemoveGridCell(0, 0);     // the bottom-left cell of the grid above
    right.RemoveGridCell(0, 1);   // the top-left cell of the grid to the right
    bottom.RemoveGridCell(2, 1);  // the top-right cell of the grid below
    left.RemoveGridCell(2, 0);    // the bottom-right cell of the grid to the left
    const Grid2D::NeighborGrids all{&top, &right, &bottom, &left};

    struct Case {
        GridCell2D cell;
        const char *top, *right, *bottom, *left;
    };
    const Case cases[] = {
        // Top row: its upper neighbour is the bottom row of the grid above.
        {{0, 1}, "none", "(1, 1)", "(0, 0)", "(2, 1)"},
        {{1, 1}, "(1, 0)", "(2, 1)", "(1, 0)", "(0, 1)"},
        // Right column: its right neighbour is the left column of the grid to the right.
        {{2, 1}, "(2, 0)", "none", "(2, 0)", "(1, 1)"},
        {{2, 0}, "(2, 1)", "(0, 0)", "none", "(1, 0)"},
        // Left column, bottom row.
        {{0, 0}, "(0, 1)", "(1, 0)", "(0, 1)", "none"},
    };
    for (const auto& c : cases) {
        const auto n = Grid2D::GetNeighborGridCellsInNeighborGrids(c.cell, all);
        const std::string at = Show(c.cell);
        EXPECT_EQ(Show(n.Top), c.top) << at;
        EXPECT_EQ(Show(n.Right), c.right) << at;
        EXPECT_EQ(Show(n.Bottom), c.bottom) << at;
        EXPECT_EQ(Show(n.Left), c.left) << at;
    }
    // Sides without a grid stay none.
    const auto only = Grid2D::GetNeighborGridCellsInNeighborGrids({1, 1}, {&top, nullptr, nullptr, nullptr});
    EXPECT_EQ(Show(only.Top), "(1, 0)");
    EXPECT_EQ(only.Count(), 1);
}

TEST(Grid2DTest, AnEmptyGridAnswersWithoutDividingByZero) {
    Grid2D g;
    g.Initialize(0, 0, true);
    EXPECT_EQ(g.GridCellCount(), 0);
    EXPECT_EQ(g.CellFillRate(), 0.0f);
    EXPECT_EQ(g.GetGridCell(-1, -1, true), std::nullopt);
    EXPECT_EQ(g.GetRate({0, 0}), 0.0f);
}

TEST(Shapes2DTest, BoxCornersAndExtents) {
    const Tarsil::Box2D b = Tarsil::Box2D::CreateFromOrigin({1, 2}, {4, 6});
    EXPECT_EQ(b.Center, Vector2(3, 5));
    EXPECT_EQ(b.Extents(), Vector2(2, 3));
    EXPECT_EQ(b.Min(), Vector2(1, 2));
    EXPECT_EQ(b.Max(), Vector2(5, 8));
}

TEST(Shapes2DTest, BoxCircleIntersectionOnAndAroundTheBoundary) {
    const Tarsil::Box2D box({0, 0}, {4, 2});  // x in -2..2, y in -1..1
    struct Case {
        Vector2 centre;
        float radius;
        bool hits;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0}, 0.01f, true, "centre inside"},
        {{1.9f, 0.9f}, 0.0f, true, "inside, zero radius"},
        {{3, 0}, 1.0f, true, "touching the right side"},
        {{3, 0}, 0.999f, false, "just short of the right side"},
        {{0, -2}, 1.0f, true, "touching the bottom side"},
        {{5, 5}, 5.0f, true, "touching the top-right corner exactly (3-4-5)"},
        {{5, 5}, 4.999f, false, "just short of the corner"},
        {{-5, -5}, 5.0f, true, "touching the bottom-left corner exactly"},
        {{2, 1}, 0.0f, true, "a point on the corner"},
        {{0, 1.5f}, 0.5f, true, "touching the top side"},
        {{0, 1.5f}, 0.49f, false, "above the top side"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tarsil::Intersection2D::IsIntersection(box, Tarsil::Sphere2D(c.centre, c.radius)), c.hits) << c.what;
    // A box given with a negative size is the same box.
    EXPECT_TRUE(Tarsil::Intersection2D::IsIntersection(Tarsil::Box2D({0, 0}, {-4, -2}), {{3, 0}, 1.0f}));
}

}  // namespace
