UPDATE `Component` SET `Condition` = 'NOT FOR_ALL_USERS' WHERE `Component` = 'FolderForUser'
UPDATE `Component` SET `Condition` = 'FOR_ALL_USERS' WHERE `Component` = 'FolderForAll'
UPDATE `Component` SET `Condition` = 'ADD_TO_PATH = "1" AND NOT FOR_ALL_USERS' WHERE `Component` = 'PathForUser'
UPDATE `Component` SET `Condition` = 'ADD_TO_PATH = "1" AND FOR_ALL_USERS' WHERE `Component` = 'PathForAll'
UPDATE `Property` SET `Value` = 'ADD_TO_PATH;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'
CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)
INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PathForUser', '=-Path', '[~];[INSTALLDIR]', 'PathForUser')
INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PathForAll', '=-*Path', '[~];[INSTALLDIR]', 'PathForAll')
