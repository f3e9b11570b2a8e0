#pragma once

#include "platform/IControl.h"

#include <QString>

class IFrameWindow;
class QLabel;

// A static text of a frame window, attached by its identifier, or a label of its own. Callable
// from any thread. Its text is read over the accessibility bus as it changes (sayLabelText).
class IStaticText : public IControl
{
public:
    IStaticText(IFrameWindow &window, int id);
    explicit IStaticText(QLabel *label);

    void setText(const QString &text);
    QString text() const;

private:
    QLabel *label;
};

// Puts what `label` shows where assistive technology reads it: into its accessible description
// when it has an accessible name of its own, which says what the text is about ("What is
// marked"), else into its accessible name. Called for every label of a template as it is loaded
// and whenever an IStaticText sets its text. On the user-interface thread.
void sayLabelText(QLabel &label);
