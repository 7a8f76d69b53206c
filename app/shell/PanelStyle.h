#pragma once

// One look for every panel the programs draw with ImGui: small, dark,
// translucent boxes without title bars, anchored to a corner or an edge of
// the window, with a few named colours for text that must stand out.
class PanelStyle {
public:
    enum Anchor {
        TOP_LEFT,
        TOP_CENTRE,
        TOP_RIGHT,
        CENTRE,
        BOTTOM_LEFT,
        BOTTOM_RIGHT,
    };

    // Colours, as 0xAABBGGRR the way ImGui packs them.
    static constexpr unsigned int TEXT = 0xFFE6E6E6U;
    static constexpr unsigned int DIM = 0xFFA0A0A0U;
    static constexpr unsigned int ACCENT = 0xFF40C0FFU;   // amber: states worth a look
    static constexpr unsigned int WARNING = 0xFF40E0FFU;  // yellow
    static constexpr unsigned int ALERT = 0xFF4050FFU;    // red: errors

    // Sets the shared colours and spacing on the current ImGui context.
    static void apply();

    // Distance of a panel from the window's edge, and between stacked panels.
    static constexpr float MARGIN = 8.0F;
    static constexpr float GAP = 6.0F;

    // Starts a panel at the anchor (margin in pixels from the window's edge).
    // Returns whether its contents should be drawn; call end() in any case.
    // An interactive panel can take the mouse when the cursor is free. Panels
    // that share a corner stack: `drop` moves one further from the anchored
    // edge, down at the top and up at the bottom.
    //
    // The top centre belongs to what must be read (the status line, errors):
    // a panel in a top corner that would cover the top centre panels drawn
    // before it in the same frame moves down below them.
    static bool begin(const char* id, Anchor anchor, bool interactive = false,
                      float margin = MARGIN, float drop = 0.0F);
    static void end();

    // Text in one of the colours above.
    static void text(unsigned int colour, const char* format, ...);
};
