#pragma once

#include <QCheckBox>

class WideWrapLabel;

// A check box whose text wraps beside the indicator. The outer button carries the state; an
// inner check box without text only shows it, and a WideWrapLabel shows the text.
class WrapCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit WrapCheckBox(QWidget *parent = nullptr);

    // Hides the base's setText so that the forms' texts reach the label.
    void setText(const QString &text);

    WideWrapLabel *label() const { return m_label; }
    QCheckBox *indicator() const { return m_indicator; }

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
    QCheckBox *m_indicator;
};
