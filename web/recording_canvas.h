#pragma once
// The chart's canvas for the page: each operation becomes one entry of a JSON
// array, which the page plays back onto its <canvas>:
//   ["b", bgr] brush, ["p", bgr] pen, ["w", width] pen width,
//   ["r", x1, y1, x2, y2] filled rectangle, ["l", x1, y1, x2, y2] line,
//   ["t", x, y, "text"] text with its cell in the brush colour.

#include "chart/canvas.h"
#include "runtime/json_text.h"

#include <string>

namespace velkora {

class RecordingCanvas : public Canvas {
public:
    void setBrushColor(Color color) override { add("[\"b\"," + std::to_string(color.bgr) + "]"); }
    void setPenColor(Color color) override { add("[\"p\"," + std::to_string(color.bgr) + "]"); }
    void setPenWidth(int width) override { add("[\"w\"," + std::to_string(width) + "]"); }
    void fillRect(int x1, int y1, int x2, int y2) override { add(entry("r", x1, y1, x2, y2)); }
    void line(int x1, int y1, int x2, int y2) override { add(entry("l", x1, y1, x2, y2)); }
    void textOut(int x, int y, std::string_view text) override
    {
        add("[\"t\"," + std::to_string(x) + "," + std::to_string(y) + "," + jsonString(text) + "]");
    }

    std::string json() const { return ops_ + "]"; }

private:
    static std::string entry(const char* kind, int a, int b, int c, int d)
    {
        return std::string("[\"") + kind + "\"," + std::to_string(a) + "," + std::to_string(b) + "," +
               std::to_string(c) + "," + std::to_string(d) + "]";
    }
    void add(const std::string& op)
    {
        if (ops_.size() > 1)
            ops_ += ",";
        ops_ += op;
    }

    std::string ops_ = "[";
};

} // namespace velkora
