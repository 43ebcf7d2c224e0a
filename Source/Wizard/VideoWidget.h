#pragma once

#include <QScopedPointer>
#include <QWidget>

class Ui_VideoLinkWidget;

// A movie button and the link text "Click here for video instructions"; either starts the help
// video whose name the placing form gives in the property videoName.
class VideoWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString videoName READ videoName WRITE setVideoName)

public:
    explicit VideoWidget(QWidget *parent = nullptr);
    ~VideoWidget() override;

    QString videoName() const { return m_videoName; }
    void setVideoName(const QString &name) { m_videoName = name; }

public slots:
    void onActivateLink();

private:
    QScopedPointer<Ui_VideoLinkWidget> m_ui;
    QString m_videoName;
};
