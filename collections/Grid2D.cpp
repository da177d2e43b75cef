/*
 * Keeps the set of present cells in two structures that must change together: a list in insertion
 * order and a hash map from a cell's index to its place in that list. Indices depend on the column
 * count, so Initialize has to run before cells are added; until then every coordinate is off the
 * grid. Adding and removing update both structures, while neighbour lookups go through
 * GetGridCell, which answers from the map.
 */
#include "collections/Grid2D.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace GridData {

void Grid2D::Initialize(int colNum, int rowNum, bool generateAllCells) {
    _colNum = std::max(colNum, 0);
    _rowNum = std::max(rowNum, 0);
    _cellNum = _colNum * _rowNum;
    _minColIndex = 0;
    _minRowIndex = 0;
    // An axis of size 0 gets a maximum of -1, below its minimum of 0, so a loop from minimum to
    // maximum runs zero times.
    _maxColIndex = _colNum - 1;
    _maxRowIndex = _rowNum - 1;
    Engine::Log::Info("[Grid2D.Initialize] col num: " + std::to_string(_colNum) +
                      ", row num: " + std::to_string(_rowNum) + ", cell num: " + std::to_string(_cellNum));
    if (!generateAllCells) return;
    if (!_gridCells.empty())
        Engine::Log::Error("[Grid2D.Initialize] the grid already holds " + std::to_string(_gridCells.size()) +
                           " cells; only the missing cells are added");
    for (int i = 0; i < _cellNum; ++i) {
        const Engine::Vector2Int c = GetGridCoords(i);
        TryAddGridCell(c.x, c.y);
    }
}

Engine::Vector2Int Grid2D::GetGridCoords(int index) const {
    if (_colNum <= 0) return {0, 0};
    // With 4 columns, index 6 gives (2, 1). The row count is not checked, so an index past the
    // last cell gives a row off the grid.
    return {index % _colNum, index / _colNum};
}

GridCell2D Grid2D::AddGridCell(int x, int y) {
    const GridCell2D cell{x, y};
    if (!OnGrid(x, y)) {
        Engine::Log::Error("[Grid2D.AddGridCell] cell (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") lies off the " + std::to_string(_colNum) + " x " + std::to_string(_rowNum) + " grid");
        return cell;
    }
    // The grid bounds were tested above, so a refusal here can only mean a duplicate.
    if (!TryAddGridCell(x, y))
        Engine::Log::Error("[Grid2D.AddGridCell] cell (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") is already present");
    return cell;
}

bool Grid2D::TryAddGridCell(int x, int y) {
    if (!OnGrid(x, y)) return false;
    const int index = GetIndex(x, y);
    if (_index.count(index)) return false;
    // The list's size before the append is the place the new cell is about to take, so this line
    // must come before the append.
    _index.emplace(index, _gridCells.size());
    _gridCells.emplace_back(index, GridCell2D{x, y});
    return true;
}

GridCell2D Grid2D::RemoveGridCell(int x, int y) {
    const GridCell2D cell{x, y};
    if (!OnGrid(x, y)) return cell;
    auto it = _index.find(GetIndex(x, y));
    if (it == _index.end()) return cell;
    const std::size_t at = it->second;
    _index.erase(it);
    _gridCells.erase(_gridCells.begin() + std::ptrdiff_t(at));
    // Erasing closed the gap in the list, so each later cell moved down one place: removing place
    // 1 of 4 turns places 2 and 3 into 1 and 2. This visits the whole map, so the cost of a
    // removal grows with the number of cells.
    for (auto& [index, place] : _index)
        if (place > at) --place;
    return cell;
}

bool Grid2D::IsValidCoord(int x, int y, GridCell2D& cell) const {
    if (!OnGrid(x, y)) return false;
    cell = {x, y};
    return true;
}

std::optional<GridCell2D> Grid2D::GetGridCell(int x, int y, bool loop) const {
    if (_colNum <= 0 || _rowNum <= 0) return std::nullopt;
    if (loop) {
        // With 4 columns, -1 becomes 3 and 5 becomes 1, but -5 becomes -1, stays -1 after the
        // remainder and is rejected below.
        if (x < 0) x += _colNum;
        if (y < 0) y += _rowNum;
        x %= _colNum;  // remainder with the sign of the dividend
        y %= _rowNum;
    }
    // Also catches coordinates that one wrap did not bring into range: their index
    // would otherwise name another cell.
    if (!OnGrid(x, y)) return std::nullopt;
    if (!_index.count(GetIndex(x, y))) return std::nullopt;
    return GridCell2D{x, y};
}

void Grid2D::Batch(const std::function<void(const GridCell2D&)>& operation) const {
    // The operation must not add or remove cells of this grid, as that would invalidate the
    // running iteration.
    for (const auto& entry : _gridCells) operation(entry.second);
}

Grid2D::NeighborCells Grid2D::GetNeighborGridCells(const GridCell2D& cell) const {
    NeighborCells n;
    n.Top = GetGridCell(cell.X, cell.Y + 1, false);
    n.Right = GetGridCell(cell.X + 1, cell.Y, false);
    n.Bottom = GetGridCell(cell.X, cell.Y - 1, false);
    n.Left = GetGridCell(cell.X - 1, cell.Y, false);
    return n;
}

Grid2D::NeighborCells Grid2D::GetNeighborGridCellsInNeighborGrids(const GridCell2D& cell, const NeighborGrids& grids) {
    NeighborCells n;
    // The wrap uses the size of the neighbouring grid: if that has 4 rows, a cell at y = 3 asks
    // for 4 and gets row 0.
    if (grids.Top) n.Top = grids.Top->GetGridCell(cell.X, cell.Y + 1, true);
    if (grids.Right) n.Right = grids.Right->GetGridCell(cell.X + 1, cell.Y, true);
    if (grids.Bottom) n.Bottom = grids.Bottom->GetGridCell(cell.X, cell.Y - 1, true);
    if (grids.Left) n.Left = grids.Left->GetGridCell(cell.X - 1, cell.Y, true);
    return n;
}

void Grid2D::NeighborWalk(const GridCell2D& cell,
                          const std::function<void(const std::optional<GridCell2D>&)>& operation, bool abort) const {
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            const std::optional<GridCell2D> found = GetGridCell(cell.X + j, cell.Y + i, false);
            // Absent neighbours are reported too, as an empty optional.
            operation(found);
            if (found && abort) return;
        }
}

bool Grid2D::HasNeighborGridCell(const GridCell2D& cell) const {
    bool any = false;
    // Each call overwrites the result, so it is right only because the walk stops at the first
    // present cell.
    NeighborWalk(cell, [&](const std::optional<GridCell2D>& c) { any = c.has_value(); }, true);
    return any;
}

float Grid2D::GetRate(const GridCell2D& cell) const {
    if (_cellNum <= 0) return 0.0f;
    // On a 4 x 3 grid the last cell, (3, 2), has index 11 and gives 11/12, so a cell on the grid
    // stays below 1; the clamp matters for cells off it.
    return std::clamp(float(GetIndex(cell)) / float(_colNum * _rowNum), 0.0f, 1.0f);
}

float Grid2D::CellFillRate() const {
    if (_colNum * _rowNum <= 0) return 0.0f;
    return float(_gridCells.size()) / float(_colNum * _rowNum);
}

}  // namespace GridData
