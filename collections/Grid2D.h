#pragma once
// A rectangular grid of columns and rows whose cells are each present or absent.
// Cell (x, y) has the index x + y * columns; x counts columns from the left, y
// counts rows upward ("top" is y + 1). The grid answers neighbour and edge
// questions about present cells, and can look across into four neighbouring grids
// with wrap-around (the top row's upper neighbour is the bottom row of the grid
// above, and so on).
//
// Present cells are kept in insertion order (removing a cell keeps the order of
// the others), so Batch visits them in the order they were added.
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Vector.h"

namespace GridData {

// Marker base of grids. It declares nothing; it is kept so that code can hold a
// grid of any shape by its base. Cells are plain values and have no marker base.
class IGrid {
public:
    virtual ~IGrid() = default;
};

class GridBase : public IGrid {
public:
    ~GridBase() override = 0;
};
inline GridBase::~GridBase() = default;

struct GridCell2D {
    int X = 0;
    int Y = 0;
    bool operator==(const GridCell2D& o) const { return X == o.X && Y == o.Y; }
};

// Equality and hash of cells used as map keys: equal when both coordinates are;
// the hash is X + Y.
struct GridCell2DComparer {
    bool operator()(const GridCell2D& a, const GridCell2D& b) const { return a.X == b.X && a.Y == b.Y; }
    std::size_t operator()(const GridCell2D& c) const { return static_cast<std::size_t>(c.X + c.Y); }
};

class Grid2D : public GridBase {
public:
    // The four side neighbours of a cell; each may be none.
    struct NeighborCells {
        std::optional<GridCell2D> Top, Right, Bottom, Left;
        int Count() const { return int(Top.has_value()) + Right.has_value() + Bottom.has_value() + Left.has_value(); }
    };
    // The four grids around a grid; each may be none.
    struct NeighborGrids {
        const Grid2D* Top = nullptr;
        const Grid2D* Right = nullptr;
        const Grid2D* Bottom = nullptr;
        const Grid2D* Left = nullptr;
    };
    // Present cells with their indices, in insertion order.
    using CellList = std::vector<std::pair<int, GridCell2D>>;

    // Sets the size and the index bounds, logs them, and adds every cell in index
    // order when asked. Meant for a fresh grid: generating cells on a grid that
    // already holds cells logs an error and adds only the missing ones.
    void Initialize(int colNum, int rowNum, bool generateAllCells);

    // (index mod columns, index / columns); (0, 0) for a grid without columns.
    Engine::Vector2Int GetGridCoords(int index) const;

    // Cells lie on the grid only (0 <= x < columns, 0 <= y < rows): off it, x + y *
    // columns would name another cell, so coordinates off the grid are never added,
    // found or removed.
    //
    // Adds the cell and returns it. A cell that is already present or lies off the
    // grid is not added: the call logs an error and returns the cell value.
    GridCell2D AddGridCell(int x, int y);
    // False when the cell is present or off the grid, else adds it.
    bool TryAddGridCell(int x, int y);
    // Removes the cell if present; returns the cell value (x, y) either way.
    GridCell2D RemoveGridCell(int x, int y);
    bool ContainsGridCell(int x, int y) const { return OnGrid(x, y) && _index.count(GetIndex(x, y)) != 0; }
    bool ContainsGridCell(const GridCell2D& cell) const { return ContainsGridCell(cell.X, cell.Y); }
    int GetIndex(const GridCell2D& cell) const { return GetIndex(cell.X, cell.Y); }

    // False (and `cell` untouched) when (x, y) lies off the grid; else true with
    // the cell value (x, y), present or not.
    bool IsValidCoord(int x, int y, GridCell2D& cell) const;
    // The present cell at (x, y), or none. With loop, a negative coordinate gets
    // the size added once and then both are taken modulo the size, so (-1, 0) on a
    // 4-column grid is (3, 0); coordinates that stay off the grid (below -size)
    // give none.
    std::optional<GridCell2D> GetGridCell(int x, int y, bool loop) const;

    // Calls `operation` for every present cell, in insertion order.
    void Batch(const std::function<void(const GridCell2D&)>& operation) const;

    NeighborCells GetNeighborGridCells(const GridCell2D& cell) const;
    // Each side whose grid is set is looked up with wrap in that grid.
    static NeighborCells GetNeighborGridCellsInNeighborGrids(const GridCell2D& cell, const NeighborGrids& grids);
    // Whether any of the eight surrounding cells is present.
    bool HasNeighborGridCell(const GridCell2D& cell) const;

    // True when the cell on that side (without wrap) is absent or off the grid.
    bool IsApertureTop(const GridCell2D& cell) const { return !GetGridCell(cell.X, cell.Y + 1, false); }
    bool IsApertureBottom(const GridCell2D& cell) const { return !GetGridCell(cell.X, cell.Y - 1, false); }
    bool IsApertureLeft(const GridCell2D& cell) const { return !GetGridCell(cell.X - 1, cell.Y, false); }
    bool IsApertureRight(const GridCell2D& cell) const { return !GetGridCell(cell.X + 1, cell.Y, false); }

    // clamp(index / (columns * rows), 0, 1); 0 for an empty grid.
    float GetRate(const GridCell2D& cell) const;

    int RowNum() const { return _rowNum; }
    int ColNum() const { return _colNum; }
    int GridCellCount() const { return int(_gridCells.size()); }
    int MaxCellCount() const { return _colNum * _rowNum; }
    // Present cells / (columns * rows); 0 for an empty grid.
    float CellFillRate() const;
    const CellList& GridCells() const { return _gridCells; }

    int MinColIndex() const { return _minColIndex; }
    int MinRowIndex() const { return _minRowIndex; }
    int MaxColIndex() const { return _maxColIndex; }
    int MaxRowIndex() const { return _maxRowIndex; }

private:
    int GetIndex(int x, int y) const { return x + y * _colNum; }
    bool OnGrid(int x, int y) const { return x >= 0 && y >= 0 && x < _colNum && y < _rowNum; }
    // Visits the eight surrounding cells (rows below first, left to right), looked
    // up without wrap; stops after a present one when abort is set.
    void NeighborWalk(const GridCell2D& cell, const std::function<void(const std::optional<GridCell2D>&)>& operation,
                      bool abort) const;

    int _cellNum = 0;
    int _colNum = 0;
    int _rowNum = 0;
    int _minColIndex = 0;
    int _minRowIndex = 0;
    int _maxColIndex = 0;
    int _maxRowIndex = 0;
    CellList _gridCells;
    std::unordered_map<int, std::size_t> _index;  // cell index -> place in _gridCells
};

}  // namespace GridData
