#pragma once
// The dictionary editor's status bar text: one line of plain text that, where
// it is too long, shortens the file name in it rather than the words around
// it.
#include <QLabel>
#include <QString>

class QPaintEvent;

namespace velix::dict {

// The status bar's one simple text. Where it is too long, the file name in it
// is shortened in the middle, never the words around it, so that the whole
// message ("не сохранен: ...") stays in view. Where the words around the name
// do not fit even beside an ellipsis alone (an import's account of skipped
// lines), shortening the name would buy nothing: it stays whole and the text
// ends in an ellipsis where the bar ends. The tooltip holds the whole text.
class StatusText : public QLabel {
  public:
    explicit StatusText(QWidget* parent);

    // fileName: the part of text that may be shortened (empty: none).
    void setStatus(const QString& text, const QString& fileName);

    // The text as the bar shows it at its present width.
    QString shown() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString fileName_;
};

} // namespace velix::dict
