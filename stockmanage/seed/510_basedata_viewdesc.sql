-- The fields the result-list and query-field setup offer for each tree class (kind 6000 + class id):
-- every visible field of the class, under the name its class view shows it by (a linked field by its
-- Name column), described by the field's caption. Number fields without a link are marked 1.

INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType)
SELECT 6000 + i.fItemClassId,
       CASE WHEN COALESCE(i.fValueItemId, '') <> '' THEN i.fFieldName || 'Name' ELSE i.fFieldName END,
       i.fName,
       CASE WHEN COALESCE(i.fValueItemId, '') = '' AND i.fFieldType IN ('12', '13') THEN 1 ELSE 0 END
FROM tblTableInfo i
JOIN tblItemClass c ON c.fitemclassid = i.fItemClassId
WHERE c.fItemType = '0' AND i.fisvisible = 1;
