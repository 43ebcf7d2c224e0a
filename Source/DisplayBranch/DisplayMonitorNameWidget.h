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

    // `name` is shortened in the middle where the entry is too narrow for it; `kept` follows it
    // and is always shown whole. A shortened name is whole in the entry's tool tip.
    void setMonitorName(const QString &name, const QString &kept = QString());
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
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the radio button needs beside its text.
    int markWidth() const;
    void fitName();

    QScopedPointer<Ui_DisplayMonitorName> _ui;
    bool _checked = false;
    QString _monitorName;
    QString _keptText;
    // The text the radio button shows: the name, perhaps shortened, and the kept text.
    QString _shownText;
    QPixmap _monitorPixmap;
    int _displayId = -1;
};
