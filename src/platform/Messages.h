#pragma once
// Every fixed text the user sees, in one place. Texts are UTF-8 byte strings;
// a lone CR inside a message is a line break on screen.
#include <string>
#include <string_view>

namespace velix::text {

inline constexpr std::string_view ApplicationTitle = "Velix";
inline constexpr std::string_view TrayHint = "Velix 1.7.5 - Изучение иностранных слов";

// Tray menu captions, top to bottom.
inline constexpr std::string_view TestMenu = "Проверка";
inline constexpr std::string_view StatisticMenu = "Статистика";
inline constexpr std::string_view DicMenu = "Мой словарь";
inline constexpr std::string_view OptionsMenu = "Настройки";
inline constexpr std::string_view HelpMenu = "Онлайн помощь";
inline constexpr std::string_view AboutMenu = "О программе ...";
inline constexpr std::string_view MenuExit = "Выход";

// Dictionary files.
inline constexpr std::string_view DictOpenError = "Velix 1.7.5 - Ошибка открытия словаря.";

inline std::string dictHeaderMessage(std::string_view fileName) {
    std::string text = "Файл ";
    text += fileName;
    text += " не является файлом словаря";
    text += '\r';
    text += "для программы Velix 1.7.5 или поврежден!";
    return text;
}

// Settings file missing when the word window reads it.
inline constexpr std::string_view SettingsMissing =
    "Файл настроек не найден.\r"
    "Зайдите в настройки программы и нажмите \"Сохранить\" для создания нового файла настроек.\r"
    "Либо переустановите программу.";

} // namespace velix::text
