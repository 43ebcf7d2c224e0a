#pragma once

#include <QFrame>
#include <QPixmap>

class BaseWizardPageModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QualityIndicatorRGB;
class QualityIndicatorV;

// The floating panel of a page drawn on the measured monitor: title, picture of the monitor
// kind, task, instructions, quality indicator and Back and Next. It always sits at the
// top-left corner of the page, that is of the measured screen.
class MonitorCalibrationIndicatorWindow : public QFrame
{
    Q_OBJECT
public:
    // The panel's width at the desktop fonts it was designed for; it grows when larger fonts
    // need more.
    static const int PANEL_WIDTH = 300;

    MonitorCalibrationIndicatorWindow(BaseWizardPageModel *pageModel, QWidget *parent);
    ~MonitorCalibrationIndicatorWindow() override;

    void setTitle(const QString &title);
    void setImage(const QPixmap &image);
    void setTask(const QPixmap &task);
    void setQuality1D(double level);
    void showQuality1D(bool show);
    void setQuality3D(double red, double green, double blue);
    void showQuality3D(bool show);
    void setProgressValue(unsigned long value, unsigned long maximum);
    void showProgressBar(bool show);
    void setNextEnable(bool enable);
    void setBackEnable(bool enable);
    void addWidget(QWidget *widget);

    virtual void move(const QPoint &point);
    virtual void move(int x, int y);

    QualityIndicatorV *qualityIndicator() const { return indicator1D; }
    QualityIndicatorRGB *qualityIndicatorRGB() const { return indicatorRGB; }
    QPushButton *nextButton() const { return btnNext; }
    QPushButton *backButton() const { return btnBack; }

signals:
    void setTitleSignal(const QString &title);
    void setImageSignal(const QPixmap &image);
    void setTaskSignal(const QPixmap &task);
    void sgPreviousPageClicked();
    void sgNextPageClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void initWizardButtons();
    void pin();
    void fitToContents();

    // How much wider the panel gets at a time on a screen too short for it.
    static constexpr int WIDEN_STEP = 10;

    QVBoxLayout *column = nullptr;
    QWidget *buttonRow = nullptr;
    QProgressBar *progressBar = nullptr;
    QualityIndicatorV *indicator1D = nullptr;
    QualityIndicatorRGB *indicatorRGB = nullptr;
    BaseWizardPageModel *pageModel;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    bool positioned = false;
};
