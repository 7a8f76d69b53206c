#pragma once

#include <string>
#include <vector>

#include "pelk/debug/DebugDraw.h"

namespace pelktest {

// A debug draw sink that keeps everything it is given, so that a test can
// look at the primitives a scene gives. It draws points itself (as points,
// not as the default crosses) and takes text only when asked to.
class RecordingDraw : public pelk::DebugDraw {
public:
    struct Line {
        pelk::Point3 from;
        pelk::Point3 to;
        pelk::DebugColour colour;
    };
    struct Marker {
        pelk::Point3 at;
        float size;
        pelk::DebugColour colour;
    };
    struct Label {
        pelk::Point3 at;
        std::string text;
        pelk::DebugColour colour;
    };

    explicit RecordingDraw(bool takesText = false) : takesText_(takesText) {}

    void drawLine(const pelk::Point3& from, const pelk::Point3& to,
                  const pelk::DebugColour& colour) override {
        lines.push_back({from, to, colour});
    }
    void drawPoint(const pelk::Point3& p, float size, const pelk::DebugColour& colour) override {
        points.push_back({p, size, colour});
    }
    void drawText(const pelk::Point3& p, const std::string& text,
                  const pelk::DebugColour& colour) override {
        texts.push_back({p, text, colour});
    }
    bool wantsText() const override { return takesText_; }

    std::vector<Line> linesOf(const pelk::DebugColour& colour) const {
        std::vector<Line> found;
        for (const Line& l : lines) {
            if (l.colour == colour) {
                found.push_back(l);
            }
        }
        return found;
    }
    std::vector<Marker> pointsOf(const pelk::DebugColour& colour) const {
        std::vector<Marker> found;
        for (const Marker& m : points) {
            if (m.colour == colour) {
                found.push_back(m);
            }
        }
        return found;
    }

    std::vector<Line> lines;
    std::vector<Marker> points;
    std::vector<Label> texts;

private:
    bool takesText_;
};

}  // namespace pelktest
