#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QScopedPointer>
#include <QString>

class Ui_DisplayMonitorName;

// One display of the choice page: a radio button with the display's name, and a picture when
// one is set. The whole entry is the button; its group keeps one entry checked.
class DisplayMonitorNameWidget : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DisplayMonitorNameWidget(QWidget *parent = nullptr);
    ~DisplayMonitorNameWidget() override;

    void setMonitorName(const QString &name);
    void setMonitorPixmap(const QPixmap &pixmap);
    void setCheckedRadio(bool checked);
    void registerListeners();

    // The ID of the display the entry stands for.
    int displayId() const { return _displayId; }
    void setDisplayId(int id) { _displayId = id; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void onClicked(bool isChecked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScopedPointer<Ui_DisplayMonitorName> _ui;
    bool _checked = false;
    QString _monitorName;
    QPixmap _monitorPixmap;
    int _displayId = -1;
};
