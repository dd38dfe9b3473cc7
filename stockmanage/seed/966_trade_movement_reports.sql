-- The profile edition's movement summaries: 618 billet issues, 608 raw-profile issues, 607 raw-profile
-- receipts, 609 profile receipts and issues. Their rows are grouped from the movement lines
-- (vTradeMovement, whose columns the result-list setup offers); their columns are the result-list rows
-- below. Templates of the four summaries and of the balance reports 203 (profiles) and 610 (raw
-- profiles), whose detail windows print with them: header items 2 to 4 take the criteria, footer
-- item 2 the user.

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES
    (618, 'vTradeMovement', '铝棒出库汇总表'),
    (608, 'vTradeMovement', '素材出库汇总表'),
    (607, 'vTradeMovement', '素材入库汇总表'),
    (609, 'vTradeMovement', '型材收发汇总表');

INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (618, 1, 'fItemIdNumber', '铝棒代码', '1', '', 1, 0, 1, 1, 0),
    (618, 2, 'fItemIdName', '名称', '1', '', 1, 0, 1, 1, 0),
    (618, 3, 'fdeptidname', '部门', '1', '', 1, 0, 0, 1, 0),
    (618, 4, 'fqty', '数量 (千克)', '7', '', 1, 1, 0, 1, 0),
    (618, 5, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (608, 1, 'fItemIdNumber', '产品代码', '1', '', 1, 0, 1, 1, 0),
    (608, 2, 'fnumber1', '型号', '1', '', 1, 0, 1, 1, 0),
    (608, 3, 'fItemIdName', '名称', '1', '', 1, 0, 1, 1, 0),
    (608, 4, 'fmodel', '壁厚', '1', '', 1, 0, 0, 1, 0),
    (608, 5, 'fdeptidname', '部门', '1', '', 1, 0, 0, 1, 0),
    (608, 6, 'fqty', '支数', '7', '', 1, 1, 0, 1, 0),
    (608, 7, 'fweight', '重量', '7', '', 1, 1, 0, 1, 0),
    (608, 8, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (607, 1, 'fItemIdNumber', '产品代码', '1', '', 1, 0, 1, 1, 0),
    (607, 2, 'fnumber1', '型号', '1', '', 1, 0, 1, 1, 0),
    (607, 3, 'fItemIdName', '名称', '1', '', 1, 0, 1, 1, 0),
    (607, 4, 'fmodel', '壁厚', '1', '', 1, 0, 0, 1, 0),
    (607, 5, 'fdeptidname', '部门', '1', '', 1, 0, 0, 1, 0),
    (607, 6, 'fqty', '支数', '7', '', 1, 1, 0, 1, 0),
    (607, 7, 'fweight', '重量', '7', '', 1, 1, 0, 1, 0),
    (607, 8, 'famount', '金额', '7', '', 1, 1, 0, 1, 0),
    (609, 1, 'fItemIdNumber', '产品代码', '1', '', 1, 0, 1, 1, 0),
    (609, 2, 'fItemIdName', '名称', '1', '', 1, 0, 1, 1, 0),
    (609, 3, 'fsbname', '色别', '1', '', 1, 0, 0, 1, 0),
    (609, 4, 'fqty1', '收入支数', '7', '', 1, 1, 0, 1, 0),
    (609, 5, 'fweight1', '收入重量', '7', '', 1, 1, 0, 1, 0),
    (609, 6, 'fqty2', '发出支数', '7', '', 1, 1, 0, 1, 0),
    (609, 7, 'fweight2', '发出重量', '7', '', 1, 1, 0, 1, 0);

INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES
    (618, 'fItemIdNumber', '铝棒代码', 0),
    (618, 'fItemIdName', '名称', 0),
    (618, 'fDeptIdNumber', '部门代码', 0),
    (618, 'fdeptidname', '部门', 0),
    (618, 'fqty', '数量 (千克)', 1),
    (618, 'famount', '金额', 1),
    (608, 'fItemIdNumber', '产品代码', 0),
    (608, 'fnumber1', '型号', 0),
    (608, 'fItemIdName', '名称', 0),
    (608, 'fmodel', '壁厚', 0),
    (608, 'fDeptIdNumber', '部门代码', 0),
    (608, 'fdeptidname', '部门', 0),
    (608, 'fqty', '支数', 1),
    (608, 'fweight', '重量', 1),
    (608, 'famount', '金额', 1),
    (607, 'fItemIdNumber', '产品代码', 0),
    (607, 'fnumber1', '型号', 0),
    (607, 'fItemIdName', '名称', 0),
    (607, 'fmodel', '壁厚', 0),
    (607, 'fDeptIdNumber', '部门代码', 0),
    (607, 'fdeptidname', '部门', 0),
    (607, 'fqty', '支数', 1),
    (607, 'fweight', '重量', 1),
    (607, 'famount', '金额', 1),
    (609, 'fItemIdNumber', '产品代码', 0),
    (609, 'fnumber1', '型号', 0),
    (609, 'fItemIdName', '名称', 0),
    (609, 'fmodel', '壁厚', 0),
    (609, 'fsbNumber', '色别代码', 0),
    (609, 'fsbname', '色别', 0),
    (609, 'fqty1', '收入支数', 1),
    (609, 'fweight1', '收入重量', 1),
    (609, 'fqty2', '发出支数', 1),
    (609, 'fweight2', '发出重量', 1);

INSERT INTO tblReportPrint (finterid, fFileName, fReportName, fcontent) VALUES
    (618, '铝棒出库汇总表.grf', '铝棒出库汇总表', CAST('{"format":"kvreport","version":1,"title":"铝棒出库汇总表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":92,"height":6,"text":"铝棒代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":92,"y":12,"width":92,"height":6,"text":"部门代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":184,"y":12,"width":92,"height":6,"text":"日期:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"铝棒代码","field":"f1","width":50.36},{"title":"名称","field":"f2","width":75.55},{"title":"部门","field":"f3","width":50.36},{"title":"数量 (千克)","field":"f4","width":50.36,"align":"right"},{"title":"金额","field":"f5","width":50.36,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (608, '素材出库汇总表.grf', '素材出库汇总表', CAST('{"format":"kvreport","version":1,"title":"素材出库汇总表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":92,"height":6,"text":"产品代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":92,"y":12,"width":92,"height":6,"text":"部门代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":184,"y":12,"width":92,"height":6,"text":"日期:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"产品代码","field":"f1","width":32.59},{"title":"型号","field":"f2","width":32.59},{"title":"名称","field":"f3","width":48.88},{"title":"壁厚","field":"f4","width":32.59},{"title":"部门","field":"f5","width":32.59},{"title":"支数","field":"f6","width":32.59,"align":"right"},{"title":"重量","field":"f7","width":32.59,"align":"right"},{"title":"金额","field":"f8","width":32.59,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (607, '素材入库汇总表.grf', '素材入库汇总表', CAST('{"format":"kvreport","version":1,"title":"素材入库汇总表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":92,"height":6,"text":"产品编码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":92,"y":12,"width":92,"height":6,"text":"部门代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":184,"y":12,"width":92,"height":6,"text":"日期:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"产品代码","field":"f1","width":32.59},{"title":"型号","field":"f2","width":32.59},{"title":"名称","field":"f3","width":48.88},{"title":"壁厚","field":"f4","width":32.59},{"title":"部门","field":"f5","width":32.59},{"title":"支数","field":"f6","width":32.59,"align":"right"},{"title":"重量","field":"f7","width":32.59,"align":"right"},{"title":"金额","field":"f8","width":32.59,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (609, '型材收发汇总表.grf', '型材收发汇总表', CAST('{"format":"kvreport","version":1,"title":"型材收发汇总表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":92,"height":6,"text":"产品代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":92,"y":12,"width":92,"height":6,"text":"色别代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":184,"y":12,"width":92,"height":6,"text":"日期:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"产品代码","field":"f1","width":36.93},{"title":"名称","field":"f2","width":55.4},{"title":"色别","field":"f3","width":36.93},{"title":"收入支数","field":"f4","width":36.93,"align":"right"},{"title":"收入重量","field":"f5","width":36.93,"align":"right"},{"title":"发出支数","field":"f6","width":36.93,"align":"right"},{"title":"发出重量","field":"f7","width":36.93,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (203, '型材收发存报表.grf', '型材收发存报表', CAST('{"format":"kvreport","version":1,"title":"型材收发存报表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":1},{"name":"f10","type":1},{"name":"f11","type":1},{"name":"f12","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":138,"height":6,"text":"起始日期:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":138,"y":12,"width":138,"height":6,"text":"产品代码:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"产品代码","field":"f1","width":25.53},{"title":"型号","field":"f2","width":25.53},{"title":"产品名称","field":"f3","width":38.29},{"title":"壁厚","field":"f4","width":19.15},{"title":"上期结余支数","field":"f5","width":19.15,"align":"right"},{"title":"上期结余重量","field":"f6","width":22.98,"align":"right"},{"title":"本期收入支数","field":"f7","width":19.15,"align":"right"},{"title":"本期收入重量","field":"f8","width":22.98,"align":"right"},{"title":"本期发出支数","field":"f9","width":19.15,"align":"right"},{"title":"本期发出重量","field":"f10","width":22.98,"align":"right"},{"title":"期末结余支数","field":"f11","width":19.15,"align":"right"},{"title":"期末结余重量","field":"f12","width":22.98,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (610, '素材收发存报表.grf', '素材收发存报表', CAST('{"format":"kvreport","version":1,"title":"素材收发存报表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":1},{"name":"f10","type":1},{"name":"f11","type":1},{"name":"f12","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":138,"height":6,"text":"起始日期:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":138,"y":12,"width":138,"height":6,"text":"产品代码:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"产品代码","field":"f1","width":25.53},{"title":"型号","field":"f2","width":25.53},{"title":"产品名称","field":"f3","width":38.29},{"title":"壁厚","field":"f4","width":19.15},{"title":"上期结余支数","field":"f5","width":19.15,"align":"right"},{"title":"上期结余重量","field":"f6","width":22.98,"align":"right"},{"title":"本期收入支数","field":"f7","width":19.15,"align":"right"},{"title":"本期收入重量","field":"f8","width":22.98,"align":"right"},{"title":"本期发出支数","field":"f9","width":19.15,"align":"right"},{"title":"本期发出重量","field":"f10","width":22.98,"align":"right"},{"title":"期末结余支数","field":"f11","width":19.15,"align":"right"},{"title":"期末结余重量","field":"f12","width":22.98,"align":"right"}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB));
