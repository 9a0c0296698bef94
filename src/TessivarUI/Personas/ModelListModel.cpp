/*
 * Holds the listed models and the chosen identifier as two independent values and tells attached
 * views when either changes. Selection is found by comparing identifiers, not by row, so it
 * survives a new list and shows again wherever the same model turns up.
 */
#include "TessivarUI/Personas/ModelListModel.h"

namespace tessivar {

ModelListModel::ModelListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ModelListModel::setModels(std::vector<OpenRouterModel> models)
{
    // The swap has to sit between these two calls: views drop their indexes and read the row count
    // again on a reset.
    beginResetModel();
    m_models = std::move(models);
    endResetModel();
}

void ModelListModel::setSelectedId(std::optional<std::string> id)
{
    if (id == m_selectedId)
        return;
    m_selectedId = std::move(id);
    // Every row is reported, since the rows of the old and new choice are not looked up. An empty
    // list has no first or last index to report.
    if (!m_models.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

int ModelListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so any valid parent has 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(m_models.size());
}

QVariant ModelListModel::data(const QModelIndex& index, int role) const
{
    // Keeps a row past the end from reaching modelAt, whose at() would throw.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const OpenRouterModel& model = modelAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return QString::fromStdString(model.name);
    case Qt::AccessibleDescriptionRole: return QString::fromStdString(modelRowDescription(model));
    case Qt::CheckStateRole: return isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

std::string modelRowDescription(const OpenRouterModel& model)
{
    std::string description = model.providerName() + ", " + model.contextLengthFormatted();
    if (model.isFree())
        return description + ", Free";
    // A price that cannot be given is left out together with its comma.
    if (const auto price = model.pricePerMillionTokens())
        description += ", " + *price;
    return description;
}

} // namespace tessivar
