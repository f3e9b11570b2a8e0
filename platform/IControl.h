#pragma once

class IFrameWindow;
class QWidget;

// What every control of a frame window can do, from any thread: be enabled and disabled, shown
// and hidden.
class IControl
{
public:
    void enable(bool enabled = true);
    void disable() { enable(false); }
    bool isEnabled() const;
    void show(bool visible = true);
    void hide() { show(false); }
    bool isVisible() const;

protected:
    explicit IControl(QWidget *control) : control(control) {}
    ~IControl() = default;

private:
    QWidget *control;
};
