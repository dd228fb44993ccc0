/*
 * Stands in for a real drawing surface and appends each call to one list, in the order of drawing.
 * Tests hand it to a chart and then search the list by kind, line colour or text. A line is stored
 * with the pen in force at that moment, found by looking back through the same list, so no
 * separate pen state is kept.
 */
#pragma once
// A canvas that keeps every operation, for checking what a chart draws.

#include "chart/canvas.h"

#include <string>
#include <vector>

namespace velkora::testing {

// Fields that a kind does not use keep neutral values. Fills and texts carry no colour; whoever
// needs it must follow the brush operations before them.
struct Operation {
    enum class Kind { brush, pen, penWidth, fill, line, text } kind;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color color{};
    int width = 1;
    std::string text;
};

class RecordingCanvas : public Canvas {
public:
    std::vector<Operation> operations;

    void setBrushColor(Color c) override { operations.push_back({Operation::Kind::brush, 0, 0, 0, 0, c, 1, {}}); }
    void setPenColor(Color c) override { operations.push_back({Operation::Kind::pen, 0, 0, 0, 0, c, 1, {}}); }
    void setPenWidth(int w) override { operations.push_back({Operation::Kind::penWidth, 0, 0, 0, 0, {}, w, {}}); }
    void fillRect(int x1, int y1, int x2, int y2) override
    {
        operations.push_back({Operation::Kind::fill, x1, y1, x2, y2, {}, 1, {}});
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        operations.push_back({Operation::Kind::line, x1, y1, x2, y2, currentPen(), currentWidth(), {}});
    }
    void textOut(int x, int y, std::string_view t) override
    {
        operations.push_back({Operation::Kind::text, x, y, 0, 0, {}, 1, std::string(t)});
    }

    std::vector<Operation> ofKind(Operation::Kind kind) const
    {
        std::vector<Operation> found;
        for (const auto& op : operations)
            if (op.kind == kind)
                found.push_back(op);
        return found;
    }

    std::vector<Operation> linesOfColor(Color color) const
    {
        std::vector<Operation> found;
        for (const auto& op : operations)
            if (op.kind == Operation::Kind::line && op.color == color)
                found.push_back(op);
        return found;
    }

    // Finds the first text that matches as a whole, or null. The pointer leads into the list, so a
    // further drawing call may leave it dangling.
    const Operation* textNamed(std::string_view t) const
    {
        for (const auto& op : operations)
            if (op.kind == Operation::Kind::text && op.text == t)
                return &op;
        return nullptr;
    }

private:
    // The latest pen setting wins; before the first one the pen is black and, below, one unit
    // wide.
    Color currentPen() const
    {
        for (auto it = operations.rbegin(); it != operations.rend(); ++it)
            if (it->kind == Operation::Kind::pen)
                return it->color;
        return colors::black;
    }
    int currentWidth() const
    {
        for (auto it = operations.rbegin(); it != operations.rend(); ++it)
            if (it->kind == Operation::Kind::penWidth)
                return it->width;
        return 1;
    }
};

} // namespace velkora::testing
