#pragma once

#include <QRadioButton>

class WideWrapLabel;

// A radio button whose text wraps beside the indicator. The outer button carries the state; an
// inner radio button without text only shows it, and a WideWrapLabel shows the text.
class WrapRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit WrapRadioButton(QWidget *parent = nullptr);

    // Hides the base's setText so that the forms' texts reach the label.
    void setText(const QString &text);

    WideWrapLabel *label() const { return m_label; }
    QRadioButton *indicator() const { return m_indicator; }

protected:
    void nextCheckState() override;
    void checkStateSet() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    WideWrapLabel *m_label;
    QRadioButton *m_indicator;
};
