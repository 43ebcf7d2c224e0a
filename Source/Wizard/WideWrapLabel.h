#pragma once

#include <QLabel>
#include <QScopedPointer>

// A word-wrapping label that asks its layout for its one-line width and for the height of its
// wrapped text, so long texts wrap beside the widgets next to it.
class WideWrapLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WideWrapLabel(QWidget *parent = nullptr);
    ~WideWrapLabel() override;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int lastWrappedHeight() const { return m_lastWrappedHeight; }
    int resizeCount() const { return m_resizeCount; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize unwrappedHint(bool minimum) const;

    int m_lastWrappedHeight = 0;
    int m_resizeCount = 0;
    // Measures the one-line hint; toggling our own word wrap would re-trigger layouts.
    QScopedPointer<QLabel> m_measure;
};
