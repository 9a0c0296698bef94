// The rows of the model browser's list as an item model: the models a query
// left, in order, and which one the application state has chosen. The list
// view asks only for the rows it shows, so a long catalogue costs little.
#pragma once

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <vector>

#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"

namespace tessivar {

class ModelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ModelListModel(QObject* parent = nullptr);

    void setModels(std::vector<OpenRouterModel> models);
    void setSelectedId(std::optional<std::string> id);

    const std::vector<OpenRouterModel>& models() const { return m_models; }
    const OpenRouterModel& modelAt(int row) const { return m_models.at(static_cast<size_t>(row)); }
    bool isSelected(int row) const { return m_selectedId && *m_selectedId == modelAt(row).id; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<OpenRouterModel> m_models;
    std::optional<std::string> m_selectedId;
};

// What a row says besides the name, as a screen reader reads it: the
// provider, the context length, and "Free" or the price.
std::string modelRowDescription(const OpenRouterModel& model);

} // namespace tessivar
